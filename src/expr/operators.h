// The binary operators of expressions: OPERATOR symbols that carry their
// precedence as value and their function as handler.
#pragma once

#include <cstdint>

class Assembler;

// The 19 symbolic operators, entered once at start-up.
void registerOperators(Assembler& as);
// The 13 Intel word operators (OR, XOR, AND, ...), entered when Intel mode
// is first selected.
void registerWordOperators(Assembler& as);

// The handler of ".": the bit address of a bit in a bit-addressable byte.
uint16_t bitAddress(Assembler& as, uint16_t byteAddress, uint16_t bit);

// Number of an operator handler, for the symbol-table dump (0 if none).
int operatorHandlerNumber(uint16_t (*handler)(Assembler&, uint16_t, uint16_t));
