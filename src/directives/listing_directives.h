// Listing and output control: TITLE, paging, LIST/NOLIST, GEN/NOGEN, XREF,
// DEBUG, PRINT, OBJECT, SYMBOLS, FILLBYTE and BASE.
#pragma once

#include <cstdint>

#include "expr/CharSource.h"

// The handlers share one signature so that the directive table can hold them as plain function
// pointers, even where source or pass goes unused. They return 0, as none of them places bytes.
// Only TITLE looks at the pass; the others do the same work in both. EJECT, NOLIST and NOGEN read
// no operand.
class Assembler;

uint16_t handleTitle(Assembler& as, CharSource source, int pass);
uint16_t handlePageLength(Assembler& as, CharSource source, int pass);
uint16_t handlePageWidth(Assembler& as, CharSource source, int pass);
uint16_t handlePage(Assembler& as, CharSource source, int pass);
uint16_t handleEject(Assembler& as, CharSource source, int pass);  // EJECT and EJE
uint16_t handleList(Assembler& as, CharSource source, int pass);
uint16_t handleNolist(Assembler& as, CharSource source, int pass);
uint16_t handleGen(Assembler& as, CharSource source, int pass);
uint16_t handleNogen(Assembler& as, CharSource source, int pass);
uint16_t handleXref(Assembler& as, CharSource source, int pass);
uint16_t handleDebug(Assembler& as, CharSource source, int pass);
uint16_t handlePrint(Assembler& as, CharSource source, int pass);
uint16_t handleObject(Assembler& as, CharSource source, int pass);
uint16_t handleSymbols(Assembler& as, CharSource source, int pass);
uint16_t handleFillByte(Assembler& as, CharSource source, int pass);
uint16_t handleBase(Assembler& as, CharSource source, int pass);
