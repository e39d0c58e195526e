#include "port/dialects/dialect.h"

#include <cctype>

namespace port {

namespace {

bool sameWord(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

Meaning meaningOf(const Dialect& d, const std::string& word)
{
    if (word.empty())
        return Meaning::None;
    for (const DirectiveSpelling& s : d.directives)
        if (sameWord(s.word, word))
            return s.meaning;
    return Meaning::None;
}

bool givesTruth(Op op)
{
    switch (op) {
    case Op::Eq: case Op::Ne: case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge:
    case Op::LogicalAnd: case Op::LogicalOr: case Op::LogicalXor: case Op::IsZero:
        return true;
    default:
        return false;
    }
}

std::string spellingOf(const Dialect& d, Op op)
{
    for (const bool prefix : {false, true})
        for (const OperatorLevel& level : d.levels)
            for (const OperatorSpelling& s : prefix ? level.prefix : level.binary)
                if (s.op == op)
                    return s.spelling;
    return {};
}

bool wideValues(const Dialect& d)
{
    return d.values.bits != 16 || d.values.isSigned;
}

int64_t fitted(int64_t v, const Dialect& d)
{
    const unsigned bits = d.values.bits;
    if (bits >= 64)
        return v;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    const uint64_t u = static_cast<uint64_t>(v) & mask;
    if (d.values.isSigned && (u >> (bits - 1)) != 0)
        return static_cast<int64_t>(u | ~mask);
    return static_cast<int64_t>(u);
}

}  // namespace port
