// Numbers with base letters, and the escapes of character constants and
// DB strings.
#pragma once

#include <cstdint>
#include <string_view>

#include "expr/CharSource.h"

class Assembler;

constexpr int MAX_NUMBER_CHARS = 49;

// Value of a numeric word; 0xFFFF after a reported error of the number.
uint16_t readNumber(Assembler& as, std::string_view word);

// Value of the character after a backslash.
uint8_t escapeChar(uint8_t ch);

// Reads a character constant after its opening quote has been read.
uint16_t readCharConstant(Assembler& as, CharSource source);
