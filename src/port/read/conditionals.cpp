// Conditionals while reading: settled where the condition is known, kept
// for the converter where it is not.  An ELSEIF is an ELSE and an IF that
// the same ENDIF ends; SWITCH and its CASEs are a ladder of such IFs on the
// comparisons with the switched value.  IFDEF and IFNDEF are settled from
// the names defined so far, and checked against the definitions that
// follow.
#include <cctype>

#include "port/limits.h"
#include "port/messages.h"
#include "port/read/arguments.h"
#include "port/read/reader.h"

namespace port {

namespace {

bool opensConditional(Meaning m)
{
    return m == Meaning::If || m == Meaning::IfFalse || m == Meaning::IfBlank || m == Meaning::IfNotBlank ||
           m == Meaning::IfSymbol || m == Meaning::IfDefined || m == Meaning::IfNotDefined ||
           m == Meaning::IfNamesDefined || m == Meaning::IfNamesNotDefined ||
           m == Meaning::IfEqual || m == Meaning::IfNotEqual || m == Meaning::IfLess || m == Meaning::IfGreater;
}

// The comparison of a conditional on two values.
std::optional<Op> comparisonOf(Meaning m)
{
    switch (m) {
    case Meaning::IfEqual: return Op::Eq;
    case Meaning::IfNotEqual: return Op::Ne;
    case Meaning::IfLess: return Op::Lt;
    case Meaning::IfGreater: return Op::Gt;
    default: return std::nullopt;
    }
}

bool blank(const std::vector<Token>& tokens)
{
    return trim(joinTokens(tokens)).empty();
}

// The line's directive without its label, operands and comment: the other
// statement that an ELSEIF line or the ENDIF of a chain stands for.
Fields directiveAlone(const Fields& f)
{
    Fields e;
    e.indent = f.indent;
    e.op = f.op;
    return e;
}

// The names an expression uses.
void namesOf(const Expr& e, std::vector<std::string>& names)
{
    if (e.op == Op::Name)
        names.push_back(e.text);
    if (e.a)
        namesOf(*e.a, names);
    if (e.b)
        namesOf(*e.b, names);
}

// "a,b" as the dialect's expression "(a) op (b)"; nothing when there are not
// two values or the dialect has no spelling for the comparison.
std::optional<std::vector<Token>> compared(const std::vector<Token>& operands, Op op, const Dialect& d)
{
    const std::string spelling = spellingOf(d, op);
    const std::vector<std::vector<Token>> items = commaItems(operands);
    if (spelling.empty() || items.size() < 2)
        return std::nullopt;
    const size_t comma = items[0].size();  // the first comma outside brackets
    std::vector<Token> e{{TokKind::Punct, "("}};
    e.insert(e.end(), operands.begin(), operands.begin() + static_cast<long>(comma));
    e.push_back({TokKind::Punct, ")"});
    e.push_back({TokKind::Space, " "});
    e.push_back({std::isalpha(static_cast<unsigned char>(spelling[0])) ? TokKind::Name : TokKind::Punct, spelling});
    e.push_back({TokKind::Space, " "});
    e.push_back({TokKind::Punct, "("});
    e.insert(e.end(), operands.begin() + static_cast<long>(comma) + 1, operands.end());
    e.push_back({TokKind::Punct, ")"});
    return e;
}

}  // namespace

bool Reader::conditional(Meaning m, const Fields& f, const SrcLine& l, int out, bool top)
{
    if (opensConditional(m)) {
        openConditional(m, f, l, out, top, false);
        return true;
    }
    switch (m) {
    case Meaning::ElseIf:
        if (!blank(f.operands)) {
            elseIf(f, l, out, top);
            return true;
        }
        [[fallthrough]];
    case Meaning::Else:
        otherBranch(f, l, out, top);
        return true;
    case Meaning::EndIf:
        endConditional(f, l, out, top);
        return true;
    case Meaning::Switch: case Meaning::Case: case Meaning::ElseCase: case Meaning::EndCase:
        switchStatement(m, f, l, out, top);
        return true;
    default:
        return false;
    }
}

// The innermost open conditional, for an ELSE, ELSEIF or ENDIF line, the
// line's label put before it; null, with the line refused, when none is open.
Reader::Cond* Reader::innermost(const Fields& f, const SrcLine& l, int out)
{
    if (conds_.empty()) {
        refuse(out, l, formatted(msg::WITHOUT_IF, f.op.c_str()));
        return nullptr;
    }
    if (!f.label.empty() && !dead(conds_.size() - 1))
        label(f, l, out);
    return &conds_.back();
}

void Reader::otherBranch(const Fields& f, const SrcLine& l, int out, bool top)
{
    Cond* open = innermost(f, l, out);
    if (open == nullptr)
        return;
    Cond& c = *open;
    c.inElse = !c.inElse;
    if (c.deadNested || c.known)
        comment(out, l, top);
    else if (c.refused)
        refuse(out, l, formatted(msg::OF_REFUSED_CONDITIONAL, f.op.c_str()));
    else
        emitStatement(out, l, f, Meaning::Else);
}

// ELSEIF cond: the branch of the innermost IF switches to an IF on cond,
// which its ENDIF ends too.
void Reader::elseIf(const Fields& f, const SrcLine& l, int out, bool top)
{
    Cond* open = innermost(f, l, out);
    if (open == nullptr)
        return;
    Cond& c = *open;
    if (c.inElse) {
        refuse(out, l, formatted(msg::AFTER_ELSE, f.op.c_str()));
        return;
    }
    c.inElse = true;
    if (c.refused && !c.deadNested) {
        refuse(out, l, formatted(msg::OF_REFUSED_CONDITIONAL, f.op.c_str()));
        Cond chained;
        chained.refused = true;
        chained.chained = true;
        chained.id = ++condIds_;
        conds_.push_back(chained);
        return;
    }
    if (!c.known && !c.deadNested)
        emitStatement(out, l, directiveAlone(f), Meaning::Else);  // the ELSE of a conditional that stays
    Fields g = f;
    g.label.clear();
    openConditional(Meaning::If, g, l, out, top, true);
}

void Reader::endConditional(const Fields& f, const SrcLine& l, int out, bool top)
{
    if (innermost(f, l, out) == nullptr)
        return;
    bool commented = false, refused = false, chained = true, first = true;
    while (chained && !conds_.empty()) {
        const Cond c = conds_.back();
        conds_.pop_back();
        closed(c);
        chained = c.chained;
        if (c.deadNested || c.known) {
            if (!commented)
                comment(out, l, top);
            commented = true;
        } else if (c.refused) {
            if (!refused)
                refuse(out, l, formatted(msg::OF_REFUSED_CONDITIONAL, f.op.c_str()));
            refused = true;
        } else if (first) {
            emitStatement(out, l, f, Meaning::EndIf);
        } else {
            emitStatement(out, l, directiveAlone(f), Meaning::EndIf);  // the ENDIF of an IF that an ELSEIF opened
        }
        first = false;
    }
}

void Reader::openConditional(Meaning meaning, const Fields& written, const SrcLine& l, int out, bool top,
                             bool chained)
{
    Meaning m = meaning;
    Fields f = written;
    Cond c;
    c.chained = chained;
    c.id = ++condIds_;
    auto refused = [&](const std::string& why) {
        refuse(out, l, why);
        c.refused = true;
        conds_.push_back(c);
    };
    if (conds_.size() >= static_cast<size_t>(NESTING_MAX)) {
        refuse(out, l, msg::CONDITIONALS_TOO_DEEP);
        return;
    }
    if (dead()) {
        c.deadNested = true;
        conds_.push_back(c);
        comment(out, l, top);
        return;
    }
    if (!f.label.empty())
        label(f, l, out);
    if (const auto op = comparisonOf(m)) {
        auto e = compared(f.operands, *op, d_);
        if (!e)
            return refused(formatted(msg::TWO_VALUES_EXPECTED, f.op.c_str()));
        f.operands = std::move(*e);
        m = Meaning::If;
    }
    std::vector<std::string> undefined;
    if (m == Meaning::IfBlank || m == Meaning::IfNotBlank) {
        c.known = true;
        c.value = blankArgument(f.operands) == (m == Meaning::IfBlank);
    } else if (m == Meaning::IfDefined || m == Meaning::IfNotDefined) {
        // The text substitutions are all known while reading.
        c.known = true;
        c.value = isSubstituted(trim(joinTokens(f.operands))) == (m == Meaning::IfDefined);
    } else if (m == Meaning::IfSymbol) {
        return refused(formatted(msg::DEPENDS_ON_PASSES, f.op.c_str()));
    } else if (m == Meaning::IfNamesDefined || m == Meaning::IfNamesNotDefined) {
        std::string why;
        if (!undefinedNames(f.operands, undefined, why))
            return refused(why);
        c.known = true;
        c.value = undefined.empty() == (m == Meaning::IfNamesDefined);
    } else {
        std::string why;
        auto v = value(f.operands, &why);
        if (!why.empty())
            return refused(why);
        if (v) {
            c.known = true;
            c.value = (*v != 0) != (m == Meaning::IfFalse);
        }
    }
    conds_.push_back(c);
    const size_t at = c_.files[static_cast<size_t>(out)].statements.size();
    if (c.known)
        comment(out, l, top);
    else
        emitStatement(out, l, f, m == Meaning::IfFalse ? Meaning::IfFalse : Meaning::If);
    // The test said "not defined": a definition further down would make the
    // source assembler's later passes read it otherwise.
    for (const std::string& key : undefined) {
        PendingTest t{c.id, l.file, l.line, l.text, f.op, key, out, std::nullopt, false};
        if (top && c_.files[static_cast<size_t>(out)].statements.size() > at)
            t.statement = at;
        pending_[key].push_back(t);
    }
}

// A label on a conditional line takes the address there, whether or not
// the region after it is assembled: it becomes a line of its own.
void Reader::label(const Fields& f, const SrcLine& l, int out)
{
    define(nameKey(f.label, d_), std::nullopt);
    emit(out, Kind::Convert, f.label + (f.colon ? ":" : ""), l);
}

// The keys of the names of the expression that are not defined so far;
// false, with `why`, when it is no expression.
bool Reader::undefinedNames(const std::vector<Token>& operands, std::vector<std::string>& undefined,
                            std::string& why) const
{
    const auto e = parseWhole(operands, d_, {}, &why);
    if (!e)
        return false;
    std::vector<std::string> names;
    namesOf(*e, names);
    for (const std::string& n : names)
        if (c_.values.count(nameKey(n, d_)) == 0 && c_.predefinedName(n) == nullptr)
            undefined.push_back(nameKey(n, d_));
    return true;
}

// IFB and IFNB: whether the argument is blank; with Dialect::blankLists,
// whether every argument of the list is.
bool Reader::blankArgument(const std::vector<Token>& operands) const
{
    if (!d_.blankLists)
        return trim(withoutBrackets(trim(joinTokens(operands)), d_)).empty();
    for (const Token& t : operands)
        if (t.kind != TokKind::Space && t.text != ",")
            return false;
    return true;
}

// A name that a settled IFDEF or IFNDEF found not defined is defined now.
// Inside the conditional's own block that is the common "define it unless
// it is defined" default, which reads alike in every pass as long as the
// block only defines names; anywhere else the later passes of the source
// assembler may take the other branch.
void Reader::defined(const std::string& key)
{
    auto it = pending_.find(key);
    if (it == pending_.end())
        return;
    std::vector<PendingTest> kept;
    for (PendingTest& t : it->second) {
        bool inside = false;
        for (const Cond& c : conds_)
            if (c.id == t.cond)
                inside = true;
        if (inside && !dead()) {
            t.definedInside = true;
            kept.push_back(t);
        } else {
            testFailed(t);
        }
    }
    it->second = kept;
}

void Reader::closed(const Cond& c)
{
    for (auto& [key, tests] : pending_) {
        std::vector<PendingTest> kept;
        for (PendingTest& t : tests) {
            if (t.cond == c.id && t.definedInside && !c.onlyDefinitions)
                testFailed(t);
            else
                kept.push_back(t);
        }
        tests = kept;
    }
}

void Reader::testFailed(const PendingTest& t)
{
    c_.problem(t.file, t.line, formatted(msg::DEFINED_AFTER_TEST, t.op.c_str(), t.name.c_str()));
    if (t.statement) {
        Stmt& s = c_.files[static_cast<size_t>(t.out)].statements[*t.statement];
        s.kind = Kind::Refused;
        s.text = t.text;
    }
}

// The condition of CASE v1,v2... on the switched value:
// ((value)=(v1)) || ((value)=(v2)) ..., in the dialect's own operators.
std::vector<Token> Reader::caseCondition(const std::vector<Token>& value, const std::vector<Token>& cases) const
{
    const std::string eq = spellingOf(d_, Op::Eq);
    std::string either = spellingOf(d_, Op::LogicalOr);
    if (either.empty())
        either = spellingOf(d_, Op::Or);
    std::vector<Token> condition;
    for (const std::vector<Token>& v : commaItems(cases)) {
        if (!condition.empty())
            condition.push_back({TokKind::Punct, either});
        condition.insert(condition.end(), {{TokKind::Punct, "("}, {TokKind::Punct, "("}});
        condition.insert(condition.end(), value.begin(), value.end());
        condition.insert(condition.end(), {{TokKind::Punct, ")"}, {TokKind::Punct, eq}, {TokKind::Punct, "("}});
        condition.insert(condition.end(), v.begin(), v.end());
        condition.insert(condition.end(), {{TokKind::Punct, ")"}, {TokKind::Punct, ")"}});
    }
    return condition;
}

// SWITCH value, CASE values, ELSECASE, ENDCASE.
void Reader::switchStatement(Meaning m, const Fields& f, const SrcLine& l, int out, bool top)
{
    if (m == Meaning::Switch) {
        if (!f.label.empty() && !dead())
            label(f, l, out);
        switches_.push_back({f.operands, false});
        comment(out, l, top);
        return;
    }
    if (switches_.empty()) {
        refuse(out, l, formatted(msg::WITHOUT_SWITCH, f.op.c_str()));
        return;
    }
    Switch& s = switches_.back();
    if (m == Meaning::EndCase) {
        const bool open = s.caseOpen;
        switches_.pop_back();
        if (open) {
            endConditional(f, l, out, top);
            return;
        }
        if (!f.label.empty() && !dead())
            label(f, l, out);
        comment(out, l, top);
        return;
    }
    if (m == Meaning::ElseCase) {
        if (s.caseOpen) {
            otherBranch(f, l, out, top);
            return;
        }
        // No CASE before it: its block is always assembled.
        if (!f.label.empty() && !dead())
            label(f, l, out);
        s.caseOpen = true;
        Cond c;
        c.id = ++condIds_;
        c.deadNested = dead();
        c.known = c.value = true;
        conds_.push_back(c);
        comment(out, l, top);
        return;
    }
    Fields g = f;
    g.operands = caseCondition(s.value, f.operands);
    if (!s.caseOpen) {
        s.caseOpen = true;
        openConditional(Meaning::If, g, l, out, top, false);
    } else {
        elseIf(g, l, out, top);
    }
}

}  // namespace port
