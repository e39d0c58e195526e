// Conditional assembly: IF, IFDEF, IFNDEF, ELSE, ELSEIF and ENDIF over two
// flags and a counter (blocks do not nest).
#pragma once

#include <cstdint>
#include <string_view>

#include "expr/CharSource.h"

class Assembler;

// Whether the line whose first word is given lies in a false branch.
bool isSkippedLine(Assembler& as, std::string_view firstWord);

uint16_t handleIf(Assembler& as, CharSource source, int pass);
uint16_t handleIfdef(Assembler& as, CharSource source, int pass);
uint16_t handleIfndef(Assembler& as, CharSource source, int pass);
uint16_t handleElse(Assembler& as, CharSource source, int pass);
uint16_t handleElseif(Assembler& as, CharSource source, int pass);
uint16_t handleEndif(Assembler& as, CharSource source, int pass);
