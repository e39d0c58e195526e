// The statement processor: label field, dispatch of the operation word by
// its symbol type, and the joined-operand lookup of register forms.
#pragma once

#include <cstdint>
#include <string_view>

#include "expr/CharSource.h"

class Assembler;

// Assembles one line read through source; text is the line as written,
// which only the listing, instruction encoding and macro expansion use.
void processStatement(Assembler& as, CharSource source, int pass, uint32_t lineNumber, const char* text);

// Capacity of the arrays in which an operation word is joined with its
// operand field (longer than any line or expansion text).
constexpr int JOIN_BUFFER_SIZE = 400;

struct JoinedWord {
    char text[JOIN_BUFFER_SIZE];
    int length;
    bool truncated;  // the run did not fit: the word names nothing
    std::string_view view() const { return {text, static_cast<size_t>(length)}; }
};

// word followed by the next run of characters up to a blank, "#", ";" or
// the end of the line (the ending character is left pushed back).
void joinOperandField(Assembler& as, CharSource source, std::string_view word, JoinedWord& out);
// As joinOperandField, but a "," also ends the run and is appended.
void extendWithRegister(Assembler& as, CharSource source, std::string_view word, JoinedWord& out);
