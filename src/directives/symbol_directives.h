// Directives that give names values or change the symbol table: "=", EQU,
// SET, BIT, DATA, DEFINE with its text substitution, UNDEF and DUPSYM.
#pragma once

#include <cstdint>

#include "expr/CharSource.h"
#include "support/SourceReader.h"

class Assembler;

uint16_t handleEqu(Assembler& as, CharSource source, int pass);  // "=" and EQU
uint16_t handleSet(Assembler& as, CharSource source, int pass);
uint16_t handleBit(Assembler& as, CharSource source, int pass);
uint16_t handleData(Assembler& as, CharSource source, int pass);
uint16_t handleDefine(Assembler& as, CharSource source, int pass);
uint16_t handleUndef(Assembler& as, CharSource source, int pass);
uint16_t handleDupsym(Assembler& as, CharSource source, int pass);

// Replaces the DEFINE names of a source line (the scanner's current line) by
// their texts, in place.
void substituteDefines(Assembler& as, char (&line)[SOURCE_LINE_SIZE]);
