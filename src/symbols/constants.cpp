/*
 * Holds a fixed table of names with their values and enters each into the assembler's symbol
 * table.
 */
#include "symbols/constants.h"

#include "driver/Assembler.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolTable.h"

namespace {

struct ConstantDef {
    const char* name;
    uint16_t value;
};

// Only the truth values are listed in both spellings; since lookup is case-sensitive, CR from this
// table does not answer to cr.
const ConstantDef kConstants[] = {
    {"NUL", 0},   {"SOH", 1},   {"STX", 2},    {"ETX", 3},     {"ET", 4},     {"ENQ", 5},    {"ACK", 6},
    {"BEL", 7},   {"BS", 8},    {"HT", 9},     {"LF", 10},     {"VT", 11},    {"FF", 12},    {"CR", 13},
    {"SO", 14},   {"SI", 15},   {"DLE", 16},   {"DC1", 17},    {"DC2", 18},   {"DC3", 19},   {"DC4", 20},
    {"NAK", 21},  {"SYN", 22},  {"ETB", 23},   {"CAN", 24},    {"EM", 25},    {"SUB", 26},   {"ESC", 27},
    {"FS", 28},   {"GS", 29},   {"RS", 30},    {"US", 31},     {"SP", 32},    {"DEL", 127},  {"TRUE", 1},
    {"FALSE", 0}, {"true", 1},  {"false", 0},  {"ON", 1},      {"OFF", 0},    {"on", 1},     {"off", 0},
};

}  // namespace

void registerConstants(Assembler& as)
{
    // addSymbol never checks for an existing entry, so a second call would enter each name again.
    for (const ConstantDef& c : kConstants)
        as.symbols.addSymbol(c.name, CONST, c.value);
}
