// The Motorola S-record writer: S1 records of up to 26 data bytes and the
// S9 end record.
#pragma once

#include <cstdint>

class Assembler;
class TextStream;

void writeSRecords(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end);
