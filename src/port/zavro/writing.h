// Writing zavro source: numbers, character constants, short strings and
// whole expressions of the source dialect in zavro's syntax, with zavro's
// operators and precedence.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "port/dialects/dialect.h"
#include "port/syntax/expression.h"

namespace port {

class ZavroLanguage;

// What printing an expression needs: the source dialect, zavro's language,
// and the zavro spelling of each source name.
struct ZavroSpelling {
    const Dialect& dialect;
    const ZavroLanguage& zavro;
    std::function<std::string(const std::string&)> name;
    std::string location = "$";  // the location counter (moved between PHASE and DEPHASE)
};

// A number in zavro's syntax with the same value: the source text when
// zavro reads it alike, else hexadecimal.
std::string zavroNumber(const std::string& text, const Number& n, const Dialect& d);

// The low 16 bits of a value as a hexadecimal number in zavro's syntax.
std::string zavroHexadecimal(int64_t v);

// A one-character constant in zavro's syntax, or a number where zavro has no
// constant for the character.
std::string zavroChar(unsigned char c);

// The value of a string of one or two characters in zavro's syntax (a
// character constant, or the two bytes as a hexadecimal number, the first
// the high byte: see inValueOrder); nothing,
// with `why` set, for an empty or a longer string.
std::optional<std::string> zavroString(const std::string& chars, std::string& why);

// The expression in zavro's syntax.  `truth` says that only the truth of
// the value matters (an IF condition): a comparison at the top is then
// written as zavro's own, whatever the two languages' true.  Nothing, with
// *why set, when the expression has no faithful zavro form.
std::optional<std::string> printZavro(const Expr& e, const ZavroSpelling& s, bool truth, std::string* why);

}  // namespace port
