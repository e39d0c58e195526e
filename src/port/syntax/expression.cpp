#include "port/syntax/expression.h"

#include <algorithm>
#include <cmath>
#include <cctype>

#include "port/messages.h"
#include "port/syntax/fraction.h"
#include "port/zavro/language.h"

namespace port {

namespace {

bool hasMark(const std::string& w, const std::string& mark, bool atEnd)
{
    if (mark.empty() || w.size() <= mark.size())
        return false;
    const size_t from = atEnd ? w.size() - mark.size() : 0;
    for (size_t k = 0; k < mark.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(w[from + k])) != std::toupper(static_cast<unsigned char>(mark[k])))
            return false;
    return true;
}

}  // namespace

std::optional<Number> parseNumber(const std::string& word, const Dialect& d)
{
    std::string w = withoutDigitSeparators(word, d);
    Number n;
    int base = 0;
    for (const RadixMark& p : d.prefixes) {
        if (hasMark(w, p.mark, false)) {
            base = p.radix;
            w.erase(0, p.mark.size());
            break;
        }
    }
    if (base == 0) {
        if (w.empty() || !std::isdigit(static_cast<unsigned char>(w[0])))
            return std::nullopt;
        n.plain = d.defaultRadix == 10;
        base = d.defaultRadix;
        for (const RadixMark& s : d.suffixes) {
            if (hasMark(w, s.mark, true)) {
                base = s.radix;
                n.plain = true;
                w.erase(w.size() - s.mark.size());
                break;
            }
        }
    }
    if (w.empty())
        return std::nullopt;
    for (char c : w) {
        const int digit = digitValue(static_cast<unsigned char>(c));
        if (digit >= base)
            return std::nullopt;
        n.value = (n.value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit)) &
                  (d.values.bits >= 32 ? 0xFFFFFFFFu : (1u << d.values.bits) - 1);
    }
    return n;
}

std::unique_ptr<Expr> exprNode(Op op, std::unique_ptr<Expr> a, std::unique_ptr<Expr> b)
{
    auto e = std::make_unique<Expr>();
    e->op = op;
    e->a = std::move(a);
    e->b = std::move(b);
    return e;
}

namespace {

constexpr int DEPTH_LIMIT = 200;

struct Parser {
    const std::vector<Token>& t;
    size_t i;
    const Dialect& d;
    const ParseContext& context;
    std::string error;
    int depth = 0;

    bool isLabel(const std::string& name) const
    {
        return context.labels != nullptr && context.labels->count(nameKey(name, d)) != 0;
    }
    // Whether a word at i, a prefix operator of the dialect, is a label of
    // the source instead: no operand follows it.
    bool labelNotPrefix()
    {
        if (!isLabel(t[i].text))
            return false;
        const size_t j = skipBlanks(t, i + 1);
        return j >= t.size() || t[j].text == "," || t[j].text == ")";
    }

    void skip() { i = skipBlanks(t, i); }
    const Token* peek()
    {
        skip();
        return i < t.size() ? &t[i] : nullptr;
    }
    std::string word()
    {
        const Token* k = peek();
        if (k == nullptr)
            return {};
        if (k->kind == TokKind::Name || k->kind == TokKind::Punct)
            return upper(k->text);
        return {};
    }
    static const OperatorSpelling* find(const std::vector<OperatorSpelling>& list, const std::string& w)
    {
        if (w.empty())
            return nullptr;
        for (const OperatorSpelling& s : list)
            if (s.spelling == w)
                return &s;
        return nullptr;
    }
    std::unique_ptr<Expr> fail(const std::string& why)
    {
        if (error.empty())
            error = why;
        return nullptr;
    }

    // Whether the binary operator at t[i] is one: a location symbol that is
    // also an operator ("*") is the operator only before a name, a number
    // written with a digit or "$", "(" or "$".
    bool operatorHere()
    {
        if (!isLocation(t[i], d))
            return true;
        const size_t k = skipBlanks(t, i + 1);
        if (k >= t.size())
            return false;
        const Token& n = t[k];
        return n.kind == TokKind::Name || n.text == "(" || n.text == "$" ||
               (n.kind == TokKind::Number && (std::isdigit(static_cast<unsigned char>(n.text[0])) || n.text[0] == '$'));
    }

    // Operands of level k joined by its binary operators, from the left.
    std::unique_ptr<Expr> level(size_t k)
    {
        if (k == d.levels.size())
            return primary();
        auto l = operand(k);
        while (l) {
            const OperatorSpelling* b = find(d.levels[k].binary, word());
            if (b == nullptr)
                break;
            if (!operatorHere())
                return fail(formatted(msg::LOCATION_AFTER_VALUE, t[i].text.c_str()));
            ++i;
            auto r = level(k + 1);
            if (!r)
                return nullptr;
            l = exprNode(b->op, std::move(l), std::move(r));
        }
        return l;
    }

    // The first operand of level k: its prefix operators, then the next
    // tighter level.
    std::unique_ptr<Expr> operand(size_t k)
    {
        const OperatorSpelling* p = find(d.levels[k].prefix, word());
        if (p == nullptr || labelNotPrefix())
            return level(k + 1);
        ++i;
        if (p->op == Op::Nul) {
            auto e = exprNode(Op::Nul);
            e->nulEmpty = peek() == nullptr;
            i = t.size();
            return e;
        }
        if (++depth > DEPTH_LIMIT)
            return fail(msg::EXPRESSION_TOO_DEEP);
        auto a = operand(k);
        --depth;
        return a ? exprNode(p->op, std::move(a)) : nullptr;
    }

    // Whether the bracket just opened holds an instruction: a mnemonic
    // followed by its operands, or alone before the closing bracket.
    bool instructionFollows()
    {
        const Token* k = peek();
        if (context.zavro == nullptr || k == nullptr || k->kind != TokKind::Name)
            return false;
        const Instruction* in = context.zavro->instruction(upper(k->text));
        if (in == nullptr)
            return false;
        const size_t j = skipBlanks(t, i + 1);
        const bool operandsFollow = j < t.size() && t[j].text != ")";
        return operandsFollow == (in->registers > 0 || in->expression || in->digits != 0) &&
               (operandsFollow || d.instructionValues);
    }

    // An instruction in brackets: the value of its code byte.
    std::unique_ptr<Expr> instruction()
    {
        if (!d.instructionValues)
            return fail(msg::INSTRUCTION_AS_VALUE);
        const std::string mnemonic = upper(t[i].text);
        const bool longer = context.zavro->instruction(mnemonic)->expression;
        std::string form = mnemonic, written = t[i].text;
        for (++i; i < t.size() && t[i].text != ")"; ++i) {
            written += t[i].text;
            if (t[i].kind != TokKind::Space)
                form += upper(t[i].text);
        }
        if (i >= t.size())
            return fail(msg::UNMATCHED_BRACKET);
        ++i;
        const auto code = context.zavro->codeOf(form);
        if (!code && !longer)
            return fail(formatted(msg::NO_SUCH_INSTRUCTION, written.c_str()));
        if (longer || code->length != 1)
            return fail(formatted(msg::LONG_INSTRUCTION_AS_VALUE, written.c_str()));
        auto e = exprNode(Op::Num);
        e->value = code->opcode;
        e->text = written;
        return e;
    }

    std::unique_ptr<Expr> primary()
    {
        const Token* k = peek();
        if (k == nullptr || k->text == ",")
            return fail(msg::VALUE_MISSING);
        if (k->text == "(") {
            ++i;
            if (instructionFollows())
                return instruction();
            if (++depth > DEPTH_LIMIT)
                return fail(msg::EXPRESSION_TOO_DEEP);
            auto e = level(0);
            --depth;
            if (!e)
                return nullptr;
            const Token* c = peek();
            if (c == nullptr || c->text != ")")
                return fail(msg::UNMATCHED_BRACKET);
            ++i;
            return e;
        }
        auto e = std::make_unique<Expr>();
        if (k->kind == TokKind::Number) {
            auto v = parseNumber(k->text, d);
            if (!v)
                return fail(formatted(msg::NOT_A_NUMBER, k->text.c_str()));
            e->op = Op::Num;
            e->value = v->value;
            e->plain = v->plain;
            e->text = k->text;
        } else if (k->kind == TokKind::String) {
            e->op = Op::Str;
            e->text = stringChars(k->text, d);
        } else if (k->kind == TokKind::Name) {
            if (isWordOperator(upper(k->text), d) && !isLabel(k->text))
                return fail(formatted(msg::OPERATOR_FOR_VALUE, k->text.c_str()));
            e->op = Op::Name;
            e->text = k->text;
        } else if (isLocation(*k, d)) {
            e->op = Op::Loc;
        } else {
            return fail(formatted(msg::TOKEN_FOR_VALUE, k->text.c_str()));
        }
        ++i;
        return e;
    }
};

}  // namespace

namespace {

// The radix mark of a number token that is the operator after a value
// ("%10" in "X%10"), or null.
const RadixMark* operatorMark(const Token& t, const Dialect& d)
{
    if (t.kind != TokKind::Number)
        return nullptr;
    for (const RadixMark& p : d.prefixes)
        if (p.operatorAfterValue && t.text.size() > p.mark.size() && t.text.compare(0, p.mark.size(), p.mark) == 0)
            return &p;
    return nullptr;
}

// The tokens with every number that follows a value and starts with such
// a mark cut into the operator and a number; origin[k] is the index in
// `tokens` of split[k].
void splitMarks(const std::vector<Token>& tokens, const Dialect& d, std::vector<Token>& split,
                std::vector<size_t>& origin)
{
    bool afterValue = false;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        const RadixMark* m = afterValue ? operatorMark(t, d) : nullptr;
        if (m != nullptr) {
            split.push_back({TokKind::Punct, m->mark});
            split.push_back({TokKind::Number, t.text.substr(m->mark.size())});
            origin.insert(origin.end(), {k, k});
            continue;
        }
        split.push_back(t);
        origin.push_back(k);
        if (t.kind != TokKind::Space)
            afterValue = endsValue(t, d);
    }
}

}  // namespace

size_t skipInstructionValue(const std::vector<Token>& tokens, size_t k, const Dialect& d, const ZavroLanguage& zavro)
{
    if (!d.instructionValues || k >= tokens.size() || tokens[k].text != "(")
        return k;
    const ParseContext context{&zavro, nullptr};
    Parser p{tokens, k + 1, d, context, {}};
    if (!p.instructionFollows())
        return k;
    size_t j = p.i;
    while (j < tokens.size() && tokens[j].text != ")")
        ++j;
    return j < tokens.size() ? j + 1 : j;
}

ParseResult parseExpression(const std::vector<Token>& tokens, size_t start, const Dialect& d,
                            const ParseContext& context)
{
    const bool marks = std::any_of(d.prefixes.begin(), d.prefixes.end(),
                                   [](const RadixMark& p) { return p.operatorAfterValue; });
    std::vector<Token> split;
    std::vector<size_t> origin;
    if (marks)
        splitMarks(tokens, d, split, origin);
    const std::vector<Token>& t = marks ? split : tokens;
    size_t first = start;
    if (marks)
        first = static_cast<size_t>(std::lower_bound(origin.begin(), origin.end(), start) - origin.begin());
    Parser p{t, first, d, context, {}};
    ParseResult r;
    r.expr = p.level(0);
    p.skip();
    r.next = !marks ? p.i : p.i < origin.size() ? origin[p.i] : tokens.size();
    r.error = p.error;
    if (!r.expr && r.error.empty())
        r.error = msg::NOT_AN_EXPRESSION;
    return r;
}

std::unique_ptr<Expr> parseWhole(const std::vector<Token>& tokens, const Dialect& d, const ParseContext& context,
                                 std::string* why)
{
    ParseResult pr = parseExpression(tokens, 0, d, context);
    if (pr.error.empty() && pr.next >= tokens.size())
        return std::move(pr.expr);
    if (why != nullptr)
        *why = pr.error.empty() ? formatted(msg::UNEXPECTED_IN_EXPRESSION, tokens[pr.next].text.c_str()) : pr.error;
    return nullptr;
}

std::string inValueOrder(const std::string& chars, const Dialect& d)
{
    if (chars.size() == 2 && !d.firstCharacterHigh)
        return {chars[1], chars[0]};
    return chars;
}

namespace {

// A string's value: its characters as the bytes of a number, the first the
// most significant; as many as a value holds.
std::optional<int64_t> stringValue(const std::string& s, const Dialect& d)
{
    if (s.empty() || s.size() > std::min<size_t>(d.valueCharacters, d.values.bits / 8))
        return std::nullopt;
    uint64_t v = 0;
    for (char c : s)
        v = (v << 8) | static_cast<unsigned char>(c);
    return static_cast<int64_t>(v);
}

// The lowest n bits of x in reverse order, the others kept.
int64_t mirrored(int64_t x, int64_t n)
{
    const auto u = static_cast<uint64_t>(x);
    uint64_t low = 0;
    for (int64_t k = 0; k < n; ++k)
        low |= ((u >> k) & 1) << (n - 1 - k);
    const uint64_t mask = n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    return static_cast<int64_t>((u & ~mask) | low);
}

// The binary operation on two values of the dialect, as its integers hold
// them (fitted); its result is fitted again.
std::optional<int64_t> binary(Op op, int64_t x, int64_t y, const Dialect& d)
{
    auto truth = [&d](bool v) -> int64_t { return v ? d.trueValue : 0; };
    const auto ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y);
    // The bits of x in the dialect's width, which a shift right moves.
    const uint64_t bitsOfX = d.values.bits >= 64 ? ux : ux & ((uint64_t{1} << d.values.bits) - 1);
    switch (op) {
    case Op::Mul: return static_cast<int64_t>(ux * uy);
    case Op::Div: if (y == 0 || (x == INT64_MIN && y == -1)) return std::nullopt; return x / y;
    case Op::Mod: if (y == 0 || (x == INT64_MIN && y == -1)) return std::nullopt; return x % y;
    case Op::Shl: if (y < 0) return std::nullopt; return y >= 64 ? 0 : static_cast<int64_t>(ux << y);
    case Op::Shr: if (y < 0) return std::nullopt; return y >= 64 ? 0 : static_cast<int64_t>(bitsOfX >> y);
    case Op::Add: return static_cast<int64_t>(ux + uy);
    case Op::Sub: return static_cast<int64_t>(ux - uy);
    case Op::Eq: return truth(x == y);
    case Op::Ne: return truth(x != y);
    case Op::Lt: return truth(x < y);
    case Op::Le: return truth(x <= y);
    case Op::Gt: return truth(x > y);
    case Op::Ge: return truth(x >= y);
    case Op::And: return x & y;
    case Op::Or: return x | y;
    case Op::Xor: return x ^ y;
    case Op::LogicalAnd: return truth(x != 0 && y != 0);
    case Op::LogicalOr: return truth(x != 0 || y != 0);
    case Op::LogicalXor: return truth((x != 0) != (y != 0));
    case Op::Pow: {
        if (y < 0)
            return std::nullopt;
        uint64_t r = 1;
        for (int64_t k = 0; k < y && k < 64 && r != 0; ++k)
            r *= ux;
        return y >= 64 && ux > 1 ? 0 : static_cast<int64_t>(r);
    }
    case Op::Mirror: if (y < 1 || y > 32) return std::nullopt; return mirrored(x, y);
    default: return std::nullopt;
    }
}

std::optional<int64_t> unary(Op op, int64_t x, const Dialect& d)
{
    switch (op) {
    case Op::Neg: return static_cast<int64_t>(-static_cast<uint64_t>(x));
    case Op::Pos: return x;
    case Op::Not: return ~x;
    case Op::IsZero: return x == 0 ? d.trueValue : 0;
    case Op::High: return static_cast<int64_t>((static_cast<uint64_t>(x) >> 8) & 0xFF);
    case Op::Low: return x & 0xFF;
    default: return std::nullopt;
    }
}

}  // namespace

namespace {

// The value in a dialect whose division keeps its fraction.
std::optional<double> fractionValue(const Expr& e, const NameLookup& lookup, const Dialect& d)
{
    std::optional<int64_t> leaf;
    switch (e.op) {
    case Op::Num: leaf = static_cast<int64_t>(e.value); break;
    case Op::Name: leaf = lookup(e.text); break;
    case Op::Loc: case Op::Nul: return std::nullopt;
    case Op::Str: leaf = stringValue(inValueOrder(e.text, d), d); break;
    default: {
        auto a = fractionValue(*e.a, lookup, d);
        if (!a)
            return std::nullopt;
        if (!e.b)
            return fractionPrefix(e.op, *a, d);
        auto b = fractionValue(*e.b, lookup, d);
        if (!b)
            return std::nullopt;
        return fractionBinary(e.op, *a, *b, d);
    }
    }
    if (!leaf)
        return std::nullopt;
    return static_cast<double>(*leaf);
}

}  // namespace

std::optional<int64_t> evaluateValue(const Expr& e, const NameLookup& lookup, const Dialect& d)
{
    if (d.divisionKeepsFraction) {
        // The whole part, toward zero, of what the source computes.
        auto f = fractionValue(e, lookup, d);
        if (!f || !std::isfinite(*f) || std::fabs(*f) > 9.0e18)
            return std::nullopt;
        return static_cast<int64_t>(std::trunc(*f));
    }
    std::optional<int64_t> v;
    switch (e.op) {
    case Op::Num: v = static_cast<int64_t>(e.value); break;
    case Op::Name: v = lookup(e.text); break;
    case Op::Loc: return std::nullopt;
    case Op::Str: v = stringValue(inValueOrder(e.text, d), d); break;
    case Op::Nul: v = e.nulEmpty ? 0xFFFF : 0; break;
    default: {
        auto a = evaluateValue(*e.a, lookup, d);
        if (!a)
            return std::nullopt;
        if (!e.b) {
            v = unary(e.op, *a, d);
            break;
        }
        auto b = evaluateValue(*e.b, lookup, d);
        if (!b)
            return std::nullopt;
        v = binary(e.op, *a, *b, d);
    }
    }
    if (v)
        *v = fitted(*v, d);
    return v;
}

bool isWhole(const Expr& e, const Dialect& d)
{
    auto f = fractionValue(e, [](const std::string&) -> std::optional<int64_t> { return std::nullopt; }, d);
    return f && *f == std::trunc(*f);
}

namespace {

std::string fractionProblemUnder(const Expr& e, const Expr* parent, const Dialect& d)
{
    if (!e.a)
        return {};
    if (e.op == Op::Div && parent != nullptr && parent->op != Op::And && parent->op != Op::Or &&
        parent->op != Op::Xor && !isWhole(e, d))
        return msg::FRACTION_KEPT;
    std::string why = fractionProblemUnder(*e.a, &e, d);
    if (why.empty() && e.b)
        why = fractionProblemUnder(*e.b, &e, d);
    return why;
}

}  // namespace

std::string fractionProblem(const Expr& e, const Dialect& d)
{
    return d.divisionKeepsFraction ? fractionProblemUnder(e, nullptr, d) : std::string();
}

std::optional<uint16_t> evaluate(const Expr& e, const NameLookup& lookup, const Dialect& d)
{
    auto v = evaluateValue(e, lookup, d);
    if (!v)
        return std::nullopt;
    return static_cast<uint16_t>(*v & 0xFFFF);
}

}  // namespace port
