// Macro calls: argument collection, parameter substitution into the
// expansion buffer, and assembly of the expanded lines.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "expr/CharSource.h"
#include "macros/macro_store.h"
#include "support/BoundedText.h"

class Assembler;
struct Symbol;

// A line whose operation word is a MACRO symbol: a call, or the definition
// line of a macro that exists already.
void expandMacro(Assembler& as, CharSource source, const Symbol* macro, int pass, uint32_t lineNumber,
                 const char* lineText);

// Fills buffer (EXPANSION_BUFFER_SIZE bytes) with the macro's body, every
// parameter reference replaced by its argument.
void substituteParameters(Assembler& as, int macroNumber, BoundedText<EXPANSION_BUFFER_SIZE>& buffer);

// Index of name in the macro's parameter list; none when it is not there.
std::optional<int> findParameter(const Assembler& as, int macroNumber, std::string_view name);

// ENDM outside a definition: ends the running expansion.
uint16_t handleEndm(Assembler& as, CharSource source, int pass);
