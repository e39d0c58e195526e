#include "port/detect.h"

#include <set>

#include "port/dialects/registry.h"
#include "port/messages.h"
#include "port/read/lines.h"
#include "port/syntax/fields.h"
#include "port/zavro/language.h"

namespace port {

namespace {

size_t specificity(const LineRule& r)
{
    return r.start.size() + (r.next.empty() ? 0 : 1) + (r.thenAlnum || r.thenNoName ? 1 : 0);
}

// The dialect whose kind of line this is, the most specific rule winning
// ("$-MACRO" is a listing switch before it is a control line).
const Dialect* lineSign(const std::string& line, std::string& why)
{
    const Dialect* best = nullptr;
    size_t bestSpecificity = 0;
    for (const Dialect* d : allDialects()) {
        const LineRule* r = lineRuleOf(line, *d);
        if (r == nullptr || r->sign.empty() || (best != nullptr && specificity(*r) <= bestSpecificity))
            continue;
        best = d;
        bestSpecificity = specificity(*r);
        why = r->sign;
    }
    return best;
}

const Dialect* wordSign(const std::string& line, const ZavroLanguage& zavro, std::string& why)
{
    for (const Dialect* d : allDialects()) {
        if (d->signs.empty())
            continue;
        const Fields f = splitFields(line, *d, zavro);
        const std::string u = upper(f.op);
        // The word stands alone when a blank or the end follows it.
        const bool alone = f.operands.empty() || !f.gap.empty();
        for (const WordSign& s : d->signs) {
            if (s.standsAlone && !alone)
                continue;
            for (const std::string& w : s.words) {
                if (w == u) {
                    why = s.reason;
                    return d;
                }
            }
        }
    }
    return nullptr;
}

// Where no line shows a sign: a mnemonic that stands for a value (MVI
// A,JMP) in a dialect that reads it as the instruction's code byte, where
// no line of the source can define that word as a name (in column 1, with a
// colon, before EQU or SET, as a parameter or a LOCAL name).
const Dialect* valueSign(const std::vector<std::string>& lines, const ZavroLanguage& zavro, std::string& why)
{
    for (const Dialect* d : allDialects()) {
        if (!d->mnemonicValues)
            continue;
        std::vector<Fields> statements;
        std::set<std::string> named;
        for (const std::string& line : lines) {
            Fields f = splitFields(line, *d, zavro);
            if (!f.label.empty())
                named.insert(upper(f.label));
            else if (f.indent.empty() && !f.op.empty())
                named.insert(upper(f.op));  // a label where column 1 holds one
            // The parameters of macros and repeat blocks, and LOCAL names.
            const Meaning m = meaningOf(*d, f.op);
            if (m == Meaning::Macro || m == Meaning::Irp || m == Meaning::Irpc || m == Meaning::Local)
                for (const Token& t : f.operands)
                    if (t.kind == TokKind::Name)
                        named.insert(upper(t.text));
            statements.push_back(std::move(f));
        }
        for (const Fields& f : statements) {
            // An operation in column 1 may be a label in other dialects
            // ("ADD LXI H,X"): only a statement without that doubt counts.
            if ((f.label.empty() && f.indent.empty()) ||
                (zavro.instruction(upper(f.op)) == nullptr && meaningOf(*d, f.op) != Meaning::Db))
                continue;
            for (const Token& t : f.operands) {
                const std::string u = upper(t.text);
                if (t.kind == TokKind::Name && named.count(u) == 0 && zavro.mnemonicCode(u)) {
                    why = formatted(msg::MNEMONIC_VALUE_SIGN, u.c_str(), d->displayName.c_str());
                    return d;
                }
            }
        }
    }
    return nullptr;
}

}  // namespace

const Dialect& detectDialect(const std::string& text, const ZavroLanguage& zavro, std::string* reason,
                             bool* signSeen)
{
    if (signSeen != nullptr)
        *signSeen = true;
    std::string why;
    const std::vector<std::string> lines = splitLines(text);
    for (const std::string& line : lines) {
        const Dialect* d = lineSign(line, why);
        if (d == nullptr)
            d = wordSign(line, zavro, why);
        if (d != nullptr) {
            if (reason != nullptr)
                *reason = why;
            return *d;
        }
    }
    if (const Dialect* d = valueSign(lines, zavro, why)) {
        if (reason != nullptr)
            *reason = why;
        return *d;
    }
    const Dialect& common = commonGround();
    if (signSeen != nullptr)
        *signSeen = false;
    if (reason != nullptr)
        *reason = formatted(msg::NO_SIGN, common.displayName.c_str());
    return common;
}

}  // namespace port
