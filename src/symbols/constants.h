// The predefined constant names: the ASCII control characters and the
// truth values.
#pragma once

class Assembler;

// Enters the names as CONST symbols, in their fixed order.
void registerConstants(Assembler& as);
