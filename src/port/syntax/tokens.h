// The tokens of a source line as the dialect reads them, and the case and
// spelling rules of its names and strings.
#pragma once

#include <string>
#include <vector>

#include "port/dialects/dialect.h"
#include "port/text.h"

namespace port {

enum class TokKind { Space, Name, Number, String, Comment, Punct };

struct Token {
    TokKind kind;
    std::string text;  // as written (a string keeps its quotes)
};

// Splits a line into tokens.  A string runs from a quote to the next
// unpaired quote of the same kind (a doubled quote, or one escaped with a
// backslash where the dialect has escapes, stays inside); an unterminated
// string sets *unterminated and runs to the end of the line.  A comment runs
// from a semicolon outside strings to the end of the line.
std::vector<Token> tokenize(const std::string& line, const Dialect& d, bool* unterminated = nullptr);

// The characters of a string token: its quotes dropped, doubled quotes and
// escapes undone.
std::string stringChars(const std::string& token, const Dialect& d);

// The value of a digit of a number (0-9, A-F in either case); 99 for any
// other character.
int digitValue(unsigned char c);

// Whether the character inside a number only separates its digits: "$"
// where the dialect ignores it there (1$000B).
bool separatesDigits(char c, const Dialect& d);
// The number as written, without those separators.
std::string withoutDigitSeparators(const std::string& number, const Dialect& d);

// Whether the character begins a name, or goes on with one.
bool isNameStart(unsigned char c, const Dialect& d);
bool isNamePart(unsigned char c, const Dialect& d);

// The key under which the dialect knows a name: upper case, without the
// "$" that the dialect ignores inside names, as long as its significant
// characters.
std::string nameKey(const std::string& name, const Dialect& d);
// The name without the "$" separators that the dialect ignores.
std::string withoutSeparators(const std::string& text, const Dialect& d);

std::string trim(const std::string& s);
std::string joinTokens(const std::vector<Token>& t, size_t from = 0, size_t to = std::string::npos);

// The index of the first token at or after k that is no blank (t.size()
// when there is none).
size_t skipBlanks(const std::vector<Token>& t, size_t k);
// The tokens without the blanks at their end.
std::vector<Token> withoutTrailingBlanks(std::vector<Token> tokens);
// The index of the bracket that closes the one at t[open], or npos.
size_t closingBracket(const std::vector<Token>& t, size_t open);
// The items of an operand list: the tokens between the commas outside
// brackets, each with its blanks (one empty item when there are none).
std::vector<std::vector<Token>> commaItems(const std::vector<Token>& tokens);

// Whether the upper-case word is one of the dialect's word operators (AND,
// MOD, HIGH, NUL, ...).
bool isWordOperator(const std::string& upperWord, const Dialect& d);

// Whether the token is one of the dialect's symbols for the location
// counter (Dialect::locationSymbols).
bool isLocation(const Token& t, const Dialect& d);

// Whether a binary operator may follow the token in an expression: a name,
// a number, a string, a closing bracket or the location.
bool endsValue(const Token& t, const Dialect& d);

}  // namespace port
