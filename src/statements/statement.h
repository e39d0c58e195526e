// The statement processor: label field, dispatch of the operation word by
// its symbol type, and the joined-operand lookup of register forms.
#pragma once

#include <cstdint>
#include <string_view>

#include "expr/CharSource.h"
#include "support/BoundedText.h"

class Assembler;

// Assembles one line read through source; text is the line as written,
// which only the listing, instruction encoding and macro expansion use.
void processStatement(Assembler& as, CharSource source, int pass, uint32_t lineNumber, const char* text);

// Capacity of the text in which an operation word is joined with its
// operand field (longer than any line or expansion text, checked where
// both are known).  A run that overflows it names nothing.
constexpr size_t JOIN_BUFFER_SIZE = 400;
using JoinedWord = BoundedText<JOIN_BUFFER_SIZE>;

// word followed by the next run of characters up to a blank, "#", ";" or
// the end of the line (the ending character is left pushed back).
void joinOperandField(Assembler& as, CharSource source, std::string_view word, JoinedWord& out);
// As joinOperandField, but a "," also ends the run and is appended.
void extendWithRegister(Assembler& as, CharSource source, std::string_view word, JoinedWord& out);
