// The expression evaluator: one expression from the scanner's position to a
// 16-bit value, by precedence climbing over the OPERATOR symbols.
#pragma once

#include <cstdint>

#include "expr/CharSource.h"

class Assembler;

// Reads one expression and returns its value; every problem is reported and
// replaced by a substitute value.  The character that ended the expression
// is left pushed back.
uint16_t evaluate(Assembler& as, CharSource source);

// Whether the last expression referred to an undefined label or to a name
// that was not yet in the symbol table.
bool undefinedReferenced(const Assembler& as);
