// The Intel HEX writer: 16-byte data records and the end record.
#pragma once

#include <cstdint>

class Assembler;
class TextStream;

void writeIntelHex(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end);
