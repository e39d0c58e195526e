// The binary image writer: a 64 KiB memory image written from address 0 to
// the highest address that received a byte.
#pragma once

#include <cstdint>

class Assembler;
class TextStream;

void writeBinaryImage(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end);
