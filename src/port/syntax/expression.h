// Numbers and expressions of the source dialect: read with its radix
// marks, its operators and their precedence, and evaluated with its rules.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "port/dialects/dialect.h"
#include "port/syntax/tokens.h"

namespace port {

struct Number {
    uint32_t value = 0;  // as many of its low bits as the dialect's integers hold, up to 32
    bool plain = false;  // written as zavro reads it too: digits and a radix letter after them
};

// The dialect's number, or nothing when the word is not one.
std::optional<Number> parseNumber(const std::string& word, const Dialect& d);

// The characters of a string used as a value, the one of the high byte
// first (of two, the dialect may take the first as the low byte).
std::string inValueOrder(const std::string& chars, const Dialect& d);

struct Expr {
    Op op = Op::Num;
    uint32_t value = 0;        // Num
    bool plain = false;        // Num: see Number
    std::string text;          // Num: as written; Name: as written; Str: the characters
    bool nulEmpty = false;     // Nul: the rest of the operand was empty
    std::unique_ptr<Expr> a, b;
};

// A node of the expression tree: the operation on its operands (none for a leaf).
std::unique_ptr<Expr> exprNode(Op op, std::unique_ptr<Expr> a = nullptr, std::unique_ptr<Expr> b = nullptr);

struct ParseResult {
    std::unique_ptr<Expr> expr;
    size_t next = 0;       // index of the first token not used
    std::string error;     // empty on success
};

class ZavroLanguage;

// What a source's expressions are read with beside the dialect: zavro's
// instruction set (an instruction in brackets is read where the dialect
// takes it as a value) and the keys of the names the source defines as
// labels (such a name is a name where it stands for a value, even when it is
// spelled like one of the dialect's word operators: LT: ... JZ LT).
struct ParseContext {
    const ZavroLanguage* zavro = nullptr;
    const std::set<std::string>* labels = nullptr;
};

// Parses one expression of the dialect from tokens[start...], up to a
// comma, the end or a token that cannot continue it.
ParseResult parseExpression(const std::vector<Token>& tokens, size_t start, const Dialect& d,
                            const ParseContext& context = {});

// The tokens as one whole expression; null, with *why set (where given),
// when they are none: the parse fails, or a token follows the expression.
std::unique_ptr<Expr> parseWhole(const std::vector<Token>& tokens, const Dialect& d, const ParseContext& context,
                                 std::string* why);

// Where the dialect takes an instruction in brackets as a value: the index
// of the token after the closing bracket when tokens[k] opens one that
// holds an instruction, else k.
size_t skipInstructionValue(const std::vector<Token>& tokens, size_t k, const Dialect& d, const ZavroLanguage& zavro);

// Value of a name for evaluation, or nothing when it is not known.
using NameLookup = std::function<std::optional<int64_t>(const std::string& name)>;

// The value the dialect gives the expression, or nothing when a name or the
// location counter is not known or the value is undefined (division by
// zero, a string longer than a value), computed with the dialect's
// integers (Dialect::values): 0 to 0FFFFH as in zavro, or a wide signed one.
std::optional<int64_t> evaluateValue(const Expr& e, const NameLookup& lookup, const Dialect& d);
// Its low 16 bits: what is placed.
std::optional<uint16_t> evaluate(const Expr& e, const NameLookup& lookup, const Dialect& d);
// In a dialect whose division keeps its fraction: whether the expression,
// of constants alone, has a whole value (7/2 has not).
bool isWhole(const Expr& e, const Dialect& d);
// In such a dialect: why zavro's whole-number division may give the
// expression another value (a division whose fraction reaches an operator
// other than & | ^ and whose value is not a known whole number), or empty.
std::string fractionProblem(const Expr& e, const Dialect& d);

}  // namespace port
