// DB, DW and DS: bytes, words and reserved space at the location counter.
#pragma once

#include <cstdint>

#include "expr/CharSource.h"

class Assembler;

// Each returns the number of bytes it placed (DS: only with a fill value,
// in pass 2).
uint16_t handleDb(Assembler& as, CharSource source, int pass);
uint16_t handleDw(Assembler& as, CharSource source, int pass);
uint16_t handleDs(Assembler& as, CharSource source, int pass);
