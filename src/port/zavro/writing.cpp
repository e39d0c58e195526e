#include "port/zavro/writing.h"

#include <cstdio>
#include <memory>

#include "expr/literals.h"
#include "port/messages.h"
#include "port/syntax/tokens.h"
#include "port/zavro/language.h"

namespace port {

std::string zavroChar(unsigned char c)
{
    if (c == ' ') return "'\\s'";
    if (c == '\'') return "'\\''";
    if (c == '\\') return "'\\\\'";
    if (c > ' ' && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%02XH", c);
    return buf;
}

std::optional<std::string> zavroString(const std::string& chars, std::string& why)
{
    if (chars.empty()) {
        why = msg::EMPTY_STRING_VALUE;
        return std::nullopt;
    }
    if (chars.size() == 1)
        return zavroChar(static_cast<unsigned char>(chars[0]));
    if (chars.size() > 2) {
        why = msg::LONG_STRING_VALUE;
        return std::nullopt;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%02X%02XH", static_cast<unsigned char>(chars[0]),
                  static_cast<unsigned char>(chars[1]));
    return buf;
}

std::string zavroNumber(const std::string& text, const Number& n, const Dialect& d)
{
    std::string t = withoutDigitSeparators(text, d);
    // zavro writes octal with O.
    if (!t.empty() && (t.back() == 'Q' || t.back() == 'q'))
        t.back() = t.back() == 'Q' ? 'O' : 'o';
    if (n.plain && !t.empty() && t.size() < static_cast<size_t>(MAX_NUMBER_CHARS))
        return t;
    return zavroHexadecimal(n.value);
}

std::string zavroHexadecimal(int64_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%XH", static_cast<unsigned>(v & 0xFFFF));
    return buf;
}

namespace {

constexpr int ATOM = 100;
constexpr int UNARY = 50;

struct Printed {
    std::string text;
    int level;
};

std::unique_ptr<Expr> copied(const Expr& e)
{
    auto c = std::make_unique<Expr>();
    c->op = e.op;
    c->value = e.value;
    c->plain = e.plain;
    c->text = e.text;
    c->nulEmpty = e.nulEmpty;
    if (e.a)
        c->a = copied(*e.a);
    if (e.b)
        c->b = copied(*e.b);
    return c;
}

std::unique_ptr<Expr> zero()
{
    auto e = std::make_unique<Expr>();
    e->text = "0";
    e->plain = true;
    return e;
}

// The operations on truth values that zavro has no operator for, in the
// ones it has: NOT a is a == 0, a XOR b is (a != 0) ^ (b != 0).
std::unique_ptr<Expr> inZavroTerms(const Expr& e)
{
    if (e.op == Op::IsZero)
        return exprNode(Op::Eq, copied(*e.a), zero());
    return exprNode(Op::Xor, exprNode(Op::Ne, copied(*e.a), zero()), exprNode(Op::Ne, copied(*e.b), zero()));
}

std::optional<Printed> print(const Expr& e, const ZavroSpelling& s, bool truth, std::string* why)
{
    auto fail = [&](const std::string& w) -> std::optional<Printed> {
        if (why != nullptr && why->empty())
            *why = w;
        return std::nullopt;
    };
    switch (e.op) {
    case Op::Num: return Printed{zavroNumber(e.text, Number{e.value, e.plain}, s.dialect), ATOM};
    case Op::Name: return Printed{s.name(e.text), ATOM};
    case Op::Loc: return Printed{s.location, ATOM};
    case Op::Str: {
        std::string w;
        auto text = zavroString(inValueOrder(e.text, s.dialect), w);
        if (!text) return fail(w);
        return Printed{*text, ATOM};
    }
    case Op::Nul: return fail(msg::NUL_OUTSIDE_TEST);
    default: break;
    }
    if (e.op == Op::Pos)
        return print(*e.a, s, false, why);
    if (e.op == Op::IsZero || e.op == Op::LogicalXor)
        return print(*inZavroTerms(e), s, truth, why);
    if (e.op == Op::Pow || e.op == Op::Mirror) {
        return fail(formatted(msg::NO_ZAVRO_OPERATOR, spellingOf(s.dialect, e.op).c_str()));
    }
    if (e.op == Op::Neg || e.op == Op::Not || e.op == Op::High || e.op == Op::Low) {
        auto a = print(*e.a, s, false, why);
        if (!a) return std::nullopt;
        std::string inner = a->level < UNARY ? "(" + a->text + ")" : a->text;
        const std::string prefix = s.zavro.spelling(e.op);
        if (prefix == "-" && !inner.empty() && inner[0] == '-')
            inner = " " + inner;
        return Printed{prefix + inner, UNARY};
    }
    const int level = s.zavro.precedence(e.op);
    auto a = print(*e.a, s, false, why);
    auto b = print(*e.b, s, false, why);
    if (!a || !b) return std::nullopt;
    std::string l = a->level < level ? "(" + a->text + ")" : a->text;
    std::string r = b->level <= level ? "(" + b->text + ")" : b->text;
    std::string text = l + s.zavro.spelling(e.op) + r;
    // As a value, a comparison must give the source's true, which is
    // zavro's 1 or its negation 0FFFFH.
    if (givesTruth(e.op) && !truth && s.dialect.trueValue != ZavroLanguage::trueValue)
        return Printed{"-(" + text + ")", UNARY};
    return Printed{text, level};
}

}  // namespace

std::optional<std::string> printZavro(const Expr& e, const ZavroSpelling& s, bool truth, std::string* why)
{
    auto p = print(e, s, truth, why);
    if (!p) return std::nullopt;
    return p->text;
}

}  // namespace port
