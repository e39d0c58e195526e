// The other assemblers' source syntax as zavro-port reads it: the dialects,
// the tokens of a line, the split of a line into its fields, and the
// expressions (parsed with the source dialect's operator precedence,
// evaluated with its rules, and printed in zavro's syntax).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace port {

enum class Dialect { Asm80, Cpm, M80 };

const char* dialectName(Dialect d);

enum class TokKind { Space, Name, Number, String, Comment, Punct };

struct Token {
    TokKind kind;
    std::string text;  // as written (a string keeps its quotes)
};

// Splits a line into tokens.  A string runs from a quote to the next
// unpaired quote of the same kind (a doubled quote stays inside); an
// unterminated string sets *unterminated and runs to the end of the line.
// A comment runs from a semicolon outside strings to the end of the line.
std::vector<Token> tokenize(const std::string& line, Dialect d, bool* unterminated = nullptr);

// The characters of a string token, the doubled quotes undone.
std::string stringChars(const std::string& token);

// Case-folded key of a name: upper case; the CP/M dialect also drops the
// "$" that it allows inside names as a separator.
std::string nameKey(const std::string& name, Dialect d);
std::string upper(std::string s);
std::string lower(std::string s);

// Whether the upper-case word is one of the source dialects' word
// operators (AND, MOD, HIGH, NUL, ...).
bool isWordOperator(const std::string& upperWord);

// Whether the upper-case word is an 8080 or 8085 mnemonic.
bool isMnemonic(const std::string& upperWord);

// One statement: [label[:]] [operation] [operands] [;comment].
struct Fields {
    std::string indent;       // blanks before the label or the operation
    std::string label;        // label as written, or empty
    bool colon = false;       // the label was followed by one or two colons
    std::string afterLabel;   // colons and blanks between label and operation
    std::string op;           // operation word as written, or empty
    std::string gap;          // blanks after the operation word
    std::vector<Token> operands;  // tokens up to the comment (trailing blanks included)
    std::string comment;      // from the semicolon on, or empty
};

// Splits a line.  A name in column 1, or any name followed by a colon,
// is the label.  Where the operation word is followed by a name and then by
// one of the words in `labelWords` (EQU, SET, MACRO, ...), the first word
// is a label although it is not in column 1.
Fields splitFields(const std::string& line, Dialect d, bool* unterminated = nullptr);

// The source dialect's number: value, or nothing when the word is not a
// number of the dialect.
std::optional<uint32_t> parseNumber(const std::string& word, Dialect d);

// ---------------------------------------------------------------------------
// Expressions

enum class Op {
    Num, Name, Loc, Str, Nul,           // leaves
    Neg, Pos, Not, High, Low,            // unary
    Mul, Div, Mod, Shl, Shr, Add, Sub,   // binary arithmetic
    Eq, Ne, Lt, Le, Gt, Ge,              // comparisons (true is 0FFFFH)
    And, Or, Xor,                        // bitwise
};

struct Expr {
    Op op = Op::Num;
    uint32_t value = 0;        // Num
    std::string text;          // Num: as written; Name: as written; Str: the characters
    bool nulEmpty = false;     // Nul: the rest of the operand was empty
    std::unique_ptr<Expr> a, b;
};

struct ParseResult {
    std::unique_ptr<Expr> expr;
    size_t next = 0;       // index of the first token not used
    std::string error;     // empty on success
};

// Parses one expression of the source dialect from tokens[start...], up to
// a comma, the end or a token that cannot continue it.
ParseResult parseExpression(const std::vector<Token>& tokens, size_t start, Dialect d);

// Value of a name for evaluation, or nothing when it is not known.
using NameLookup = std::function<std::optional<uint16_t>(const std::string& name)>;

// The value the source dialect gives the expression, or nothing when a name
// or the location counter is not known or the value is undefined (division
// by zero, a string of more than two characters).
std::optional<uint16_t> evaluate(const Expr& e, const NameLookup& lookup);

// Whether the tree uses a name (or "$").
bool usesLocation(const Expr& e);

// Prints the expression in zavro's syntax.  `name` maps a source name to its
// zavro spelling.  `truth` says that only the truth of the value matters (an
// IF condition): a comparison at the top is then written as zavro's own
// (whose true is 1).  Returns nothing with *why set when the expression has
// no faithful zavro form.
std::optional<std::string> printZavro(const Expr& e, const std::function<std::string(const std::string&)>& name,
                                      bool truth, std::string* why);

// A number in zavro's syntax with the same value: the source text when zavro
// reads it alike, else hexadecimal.
std::string zavroNumber(const std::string& text, uint32_t value, Dialect d);

// A one-character constant in zavro's syntax, or a number where zavro has no
// constant for the character.
std::string zavroChar(unsigned char c);

// The value of a string of one or two characters in zavro's syntax (a
// character constant, or the two bytes as a hexadecimal number); nothing,
// with `why` set, for an empty or a longer string.
std::optional<std::string> zavroString(const std::string& chars, std::string& why);

}  // namespace port
