// Text substitutions, as a C preprocessor makes them (#DEFINE NAME text,
// #DEFINE NAME(a,b) text, #DEFCONT more text): every later use of the name,
// a whole word outside strings and comments, is replaced by its text, and
// the line is read again until no name is left.  The first definition of a
// name is the one that applies.
#include <algorithm>

#include "port/limits.h"
#include "port/messages.h"
#include "port/read/arguments.h"
#include "port/read/reader.h"

namespace port {

namespace {

// The most times one line is read again for its substitutions: a name
// whose text holds the name itself never ends.
constexpr int SUBSTITUTION_ROUNDS_MAX = 64;

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

void Reader::substitution(Meaning m, const Fields& f, const SrcLine& l, int out, bool top)
{
    if (dead()) {
        comment(out, l, top);
        return;
    }
    if (refusedUnderCondition(out, l, f.op))
        return;
    const std::string rest = joinTokens(f.operands);
    if (m == Meaning::DefineMore) {
        if (substitutions_.empty()) {
            refuse(out, l, formatted(msg::WITHOUT_DEFINE, f.op.c_str()));
            return;
        }
        substitutions_.back().text += trim(rest);
        comment(out, l, top);
        return;
    }
    // The name runs to a blank or a bracket; its parameters are in brackets
    // right after it.
    size_t k = 0;
    while (k < rest.size() && isBlankChar(rest[k]))
        ++k;
    const size_t start = k;
    while (k < rest.size() && !isBlankChar(rest[k]) && rest[k] != '(')
        ++k;
    Substitution s;
    s.name = nameKey(rest.substr(start, k - start), d_);
    if (s.name.empty()) {
        refuse(out, l, formatted(msg::WITHOUT_NAME, f.op.c_str()));
        return;
    }
    if (k < rest.size() && rest[k] == '(') {
        const size_t close = rest.find(')', k);
        if (close == std::string::npos) {
            refuse(out, l, msg::UNMATCHED_BRACKET);
            return;
        }
        for (const std::string& p : splitArguments(rest.substr(k + 1, close - k - 1), d_).value_or(
                 std::vector<std::string>{}))
            s.params.push_back(p);
        k = close + 1;
    }
    s.text = trim(rest.substr(k));
    substitutions_.push_back(std::move(s));
    comment(out, l, top);
}

bool Reader::isSubstituted(const std::string& name) const
{
    const std::string key = nameKey(name, d_);
    return std::any_of(substitutions_.begin(), substitutions_.end(),
                       [&key](const Substitution& s) { return s.name == key; });
}

bool Reader::substitutes(const std::string& text) const
{
    if (substitutions_.empty())
        return false;
    const std::string solid = trim(text);
    if (!solid.empty() && d_.unsubstitutedStart.find(solid[0]) != std::string::npos)
        return false;
    const Meaning m = meaningOfLine(text);
    return m != Meaning::Define && m != Meaning::DefineMore;
}

// The text that the use of a substitution at t[k] (with its arguments in
// brackets right after the name) stands for; k moves to the last token of
// the use.
std::optional<std::string> Reader::replacement(const Substitution& s, const std::vector<Token>& t, size_t& k,
                                               std::string& why) const
{
    const std::string name = t[k].text;
    std::vector<std::string> args;
    if (k + 1 < t.size() && t[k + 1].text == "(") {
        const size_t e = std::min(closingBracket(t, k + 1), t.size());
        args = splitArguments(joinTokens(t, k + 2, e), d_).value_or(std::vector<std::string>{});
        k = e;
    }
    if (args.size() < s.params.size()) {
        why = formatted(msg::ARGUMENTS_EXPECTED, name.c_str());
        return std::nullopt;
    }
    std::string text;
    for (const Token& b : tokenize(s.text, d_)) {
        const auto p = std::find(s.params.begin(), s.params.end(), b.text);
        text += b.kind == TokKind::Name && p != s.params.end() ? args[static_cast<size_t>(p - s.params.begin())]
                                                               : b.text;
    }
    return text;
}

std::optional<std::string> Reader::substituted(const std::string& text, std::string& why) const
{
    std::string line = text;
    for (int round = 0;; ++round) {
        const std::vector<Token> t = tokenize(line, d_);
        std::string next;
        bool changed = false;
        for (size_t k = 0; k < t.size(); ++k) {
            const std::string key = t[k].kind == TokKind::Name ? nameKey(t[k].text, d_) : std::string();
            const auto s = std::find_if(substitutions_.begin(), substitutions_.end(),
                                        [&key](const Substitution& c) { return !key.empty() && c.name == key; });
            if (s == substitutions_.end()) {
                next += t[k].text;
                continue;
            }
            auto r = replacement(*s, t, k, why);
            if (!r)
                return std::nullopt;
            next += *r;
            changed = true;
        }
        if (!changed)
            return line;
        line = std::move(next);
        if (line.size() > LINE_LENGTH_MAX || round >= SUBSTITUTION_ROUNDS_MAX) {
            why = msg::SUBSTITUTION_DOES_NOT_END;
            return std::nullopt;
        }
    }
}

}  // namespace port
