#include "port/syntax/range.h"

#include <algorithm>
#include <cstdlib>

#include "port/messages.h"

namespace port {

namespace {

// Beyond this, a range is taken as unbounded (so that no bound overflows).
constexpr int64_t FAR = int64_t{1} << 40;
constexpr int64_t WORD = 0xFFFF;

// The range, or unbounded where a bound lies beyond what the dialect's
// integers hold (the value may have wrapped).
Range checked(int64_t lo, int64_t hi, const Dialect& d)
{
    int64_t least = -FAR, most = FAR;
    if (d.values.bits < 64) {
        const int64_t span = int64_t{1} << d.values.bits;
        least = d.values.isSigned ? -span / 2 : 0;
        most = least + span - 1;
    }
    if (lo < least || hi > most || lo > hi)
        return Range::any();
    return Range::between(lo, hi);
}

bool nonNegative(const Range& r)
{
    return r.bounded && r.lo >= 0;
}

int64_t magnitude(const Range& r)
{
    return std::max(std::llabs(r.lo), std::llabs(r.hi));
}

// The smallest value of all ones (2^n - 1) not below v.
int64_t ones(int64_t v)
{
    int64_t m = 0;
    while (m < v)
        m = m * 2 + 1;
    return m;
}

// The range of an expression of constants: its value.
Range constantRange(const Expr& e, const Dialect& d)
{
    auto v = evaluateValue(e, [](const std::string&) { return std::nullopt; }, d);
    return v ? Range::of(*v) : Range::any();
}

Range binaryRange(Op op, const Range& a, const Range& b, const Dialect& d)
{
    switch (op) {
    case Op::And:
        if (nonNegative(a) || nonNegative(b))
            return Range::between(0, std::min(nonNegative(a) ? a.hi : FAR, nonNegative(b) ? b.hi : FAR));
        return Range::any();
    case Op::Or:
    case Op::Xor:
        if (nonNegative(a) && nonNegative(b))
            return Range::between(0, ones(std::max(a.hi, b.hi)));
        return Range::any();
    default:
        break;
    }
    if (!a.bounded || !b.bounded)
        return Range::any();
    switch (op) {
    case Op::Add: return checked(a.lo + b.lo, a.hi + b.hi, d);
    case Op::Sub:
        if (a.order > b.order && b.order >= 0)
            return addressRange();  // a length
        if (a.order == Range::HERE && b.order < 0 && b.lo == b.hi && b.lo >= 0) {
            // "$-2" in the second word of a DW: the start of the statement,
            // still after every label before it.
            Range r = checked(a.lo - b.hi, a.hi - b.lo, d);
            r.order = Range::HERE;
            return r;
        }
        return checked(a.lo - b.hi, a.hi - b.lo, d);
    case Op::Mul: {
        int64_t c[4];
        const int64_t x[] = {a.lo, a.lo, a.hi, a.hi}, y[] = {b.lo, b.hi, b.lo, b.hi};
        for (int k = 0; k < 4; ++k)
            if (__builtin_mul_overflow(x[k], y[k], &c[k]))
                return Range::any();
        return checked(*std::min_element(std::begin(c), std::end(c)), *std::max_element(std::begin(c), std::end(c)), d);
    }
    case Op::Div:
    case Op::Mod:
        if (nonNegative(a) && nonNegative(b))
            return Range::between(0, op == Op::Mod ? std::min(a.hi, b.hi) : a.hi);
        return checked(-magnitude(a), magnitude(a), d);
    case Op::Shl:
        if (nonNegative(a) && b.lo >= 0 && b.hi <= 40 && a.hi < (int64_t{1} << (62 - b.hi)))
            return checked(a.lo << b.lo, a.hi << b.hi, d);
        return Range::any();
    case Op::Shr:
        if (nonNegative(a) && b.lo >= 0)
            return Range::between(0, a.hi);
        return Range::any();
    default:
        return Range::any();
    }
}

}  // namespace

Range Range::joined(const Range& other) const
{
    if (!bounded || !other.bounded)
        return any();
    Range r = between(std::min(lo, other.lo), std::max(hi, other.hi));
    r.order = order == other.order ? order : -1;
    return r;
}

Range addressRange(long order)
{
    Range r = Range::between(0, WORD);
    r.order = order;
    return r;
}

Range rangeOf(const Expr& e, const RangeLookup& lookup, const Dialect& d)
{
    switch (e.op) {
    case Op::Name:
        return lookup(e.text);
    case Op::Loc:
        return addressRange(Range::HERE);
    case Op::Num: case Op::Str: case Op::Nul:
        return constantRange(e, d);
    default:
        break;
    }
    if (givesTruth(e.op))
        return Range::between(0, d.trueValue);
    const Range a = rangeOf(*e.a, lookup, d);
    if (!e.b) {
        switch (e.op) {
        case Op::Pos: return a;
        case Op::Neg: return a.bounded ? checked(-a.hi, -a.lo, d) : a;
        case Op::Not: return a.bounded ? checked(~a.hi, ~a.lo, d) : a;
        case Op::High: case Op::Low: return Range::between(0, 0xFF);
        default: return Range::any();
        }
    }
    const Range b = rangeOf(*e.b, lookup, d);
    if ((e.op == Op::Pow || e.op == Op::Mirror) && a.bounded && b.bounded && a.lo == a.hi && b.lo == b.hi)
        return constantRange(e, d);
    return binaryRange(e.op, a, b, d);
}

std::string wideValueProblem(const Expr& e, const RangeLookup& lookup, const Dialect& d, bool truth)
{
    if (truth && !rangeOf(e, lookup, d).within(-WORD, WORD))
        return msg::WIDE_CONDITION;
    if (!e.a)
        return {};
    for (const Expr* part : {e.a.get(), e.b.get()}) {
        if (part == nullptr)
            continue;
        std::string why = wideValueProblem(*part, lookup, d, false);
        if (!why.empty())
            return why;
    }
    const Range a = rangeOf(*e.a, lookup, d);
    const Range b = e.b ? rangeOf(*e.b, lookup, d) : Range::of(0);
    bool alike = true;
    switch (e.op) {
    case Op::Div: case Op::Mod: case Op::Shr:
        alike = a.within(0, WORD) && b.within(0, WORD);
        break;
    case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
        alike = (a.within(0, WORD) && b.within(0, WORD)) || (a.within(-WORD - 1, -1) && b.within(-WORD - 1, -1));
        break;
    case Op::Eq: case Op::Ne: {
        const Range both = a.joined(b);
        alike = both.bounded && both.hi - both.lo <= WORD;
        break;
    }
    case Op::LogicalAnd: case Op::LogicalOr: case Op::LogicalXor: case Op::IsZero:
        alike = a.within(-WORD, WORD) && b.within(-WORD, WORD);
        break;
    default:
        break;
    }
    return alike ? std::string() : formatted(msg::WIDE_OPERANDS, spellingOf(d, e.op).c_str());
}

}  // namespace port
