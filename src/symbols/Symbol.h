// A symbol-table entry and the types that describe it.
#pragma once

#include <cstdint>
#include <string>

#include "expr/CharSource.h"

class Assembler;

enum SymbolType : uint8_t {
    MNEMONIC = 1,
    PSUDOOP = 2,
    OPERATOR = 3,
    LABEL = 4,
    CONST = 5,
    BIT = 6,
    MACRO = 7,
    DEFINE = 8,
    STRUCT = 9,
    ADDRESSMODE = 10,
    SEGNAME = 11,
};

// Bits of Symbol::flags.  A defined address label also carries the number of
// its segment in bits 2-15.
constexpr uint16_t SYM_ASSIGNED = 0x0001;
constexpr uint16_t SYM_ADDRESS = 0x0002;

// The function of a directive: reads its operands through the scanner and
// returns a byte count (DB and DW) or 0.
using DirectiveHandler = uint16_t (*)(Assembler& as, CharSource source, int pass);
// The function of a binary operator.
using OperatorHandler = uint16_t (*)(Assembler& as, uint16_t left, uint16_t right);

// The handler of every entry that needs none; does nothing.
uint16_t noHandler(Assembler& as, CharSource source, int pass);

struct Symbol {
    std::string name;  // empty once removed by UNDEF
    uint16_t flags = 0;
    uint16_t value = 0;
    uint8_t type = 0;
    DirectiveHandler handler = noHandler;
    OperatorHandler operation = nullptr;  // set for OPERATOR entries
    uint32_t recordNumber = 0;            // order of creation, shown by the -p dump
    Symbol* nextSameName = nullptr;       // later entry of the same name (lookup index)
};

// "MNEMONIC", "PSUDOOP", ... for codes 1 to 11, "ILLEGAL" otherwise.
const char* symbolTypeName(unsigned type);
