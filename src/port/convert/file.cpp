#include "port/convert/file.h"

#include "port/limits.h"
#include "port/messages.h"
#include "port/names/names.h"
#include "port/zavro/language.h"

namespace port {

namespace {

bool opensConditional(Meaning m)
{
    return m == Meaning::If || m == Meaning::IfFalse;
}

}  // namespace

FileConverter::FileConverter(Conversion& c, Names& names, size_t file)
    : c_(c), names_(names), file_(file), statements_(c, names)
{
    const std::vector<Stmt>& stmts = c.files[file].statements;
    nested_.assign(stmts.size(), 0);
    std::vector<size_t> stack;
    for (size_t k = 0; k < stmts.size(); ++k) {
        if (stmts[k].kind != Kind::Convert)
            continue;
        if (opensConditional(stmts[k].meaning)) {
            if (!stack.empty())
                nested_[stack.front()] = 1;
            stack.push_back(k);
        } else if (stmts[k].meaning == Meaning::EndIf && !stack.empty()) {
            stack.pop_back();
        }
    }
}

std::string FileConverter::guard() const
{
    std::string g;
    for (const Open& o : open_) {
        if (!g.empty())
            g += "&&";
        g += o.inElse ? o.var + "==0" : o.var;
    }
    return g;
}

std::vector<std::string> FileConverter::convert(const Stmt& s)
{
    const size_t k = next_++;
    std::vector<std::string> lines;
    if (s.kind == Kind::Verbatim) {
        lines.push_back(s.text);
        return lines;
    }
    if (s.kind == Kind::Refused) {
        lines.push_back(msg::REFUSED_MARKER + s.text);
        return lines;
    }
    const Meaning m = s.meaning;
    if (m == Meaning::Phase || m == Meaning::Dephase) {
        phase(s, lines);
        return lines;
    }
    const bool opens = opensConditional(m);
    const bool isGuarded = opens ? (open_.empty() ? nested_[k] != 0 : open_.back().guarded)
                                 : (!open_.empty() && open_.back().guarded);
    std::string why;
    if (opens && open_.size() >= static_cast<size_t>(NESTING_MAX)) {
        refuse(s, msg::CONDITIONALS_TOO_DEEP, lines);
    } else if (isGuarded && (opens || m == Meaning::Else || m == Meaning::EndIf)) {
        guarded(s, opens, lines);
    } else if (!statements_.convert(s, lines, why)) {
        lines.clear();
        refuse(s, why, lines);
    } else if (opens) {
        open_.push_back({false, "", false});
    } else if (m == Meaning::EndIf && !open_.empty()) {
        open_.pop_back();
    }
    return lines;
}

// A conditional of a nest: the line stays as a comment; its condition goes
// into a guard, and the regions are IFs on the guards.
void FileConverter::guarded(const Stmt& s, bool opens, std::vector<std::string>& lines)
{
    const Fields& f = s.fields;
    const std::string ind = f.indent.empty() ? "\t" : f.indent;
    const std::string ifWord = c_.zavro.directive(Meaning::If), endWord = c_.zavro.directive(Meaning::EndIf);
    const std::string setWord = c_.zavro.directive(Meaning::Set);
    if (opens) {
        std::string why;
        auto e = statements_.expression(withoutTrailingBlanks(f.operands), false, why, true);
        if (!e) {
            refuse(s, why, lines);
            return;
        }
        std::string cond = *e;
        if (s.meaning == Meaning::IfFalse)
            cond = "(" + cond + ")==0";
        const std::string var = names_.guardName();
        lines.push_back(";" + s.text);
        if (open_.empty()) {
            lines.push_back(var + "\t" + setWord + "\t" + cond);
        } else {
            lines.push_back(ind + endWord);
            lines.push_back(var + "\t" + setWord + "\t0");
            lines.push_back(ind + ifWord + "\t" + guard());
            lines.push_back(var + "\t" + setWord + "\t" + cond);
            lines.push_back(ind + endWord);
        }
        open_.push_back({true, var, false});
        lines.push_back(ind + ifWord + "\t" + guard());
        return;
    }
    if (open_.empty()) {
        refuse(s, formatted(msg::WITHOUT_IF, f.op.c_str()), lines);
        return;
    }
    lines.push_back(";" + s.text);
    lines.push_back(ind + endWord);
    if (s.meaning == Meaning::Else) {
        open_.back().inElse = !open_.back().inElse;
        lines.push_back(ind + ifWord + "\t" + guard());
    } else {
        open_.pop_back();
        if (!open_.empty())
            lines.push_back(ind + ifWord + "\t" + guard());
    }
}

// PHASE address: from here the location counter reads as address plus the
// distance of the address from the place where PHASE stands, kept in a name
// of its own; DEPHASE returns to the PHASE before it.
void FileConverter::phase(const Stmt& s, std::vector<std::string>& lines)
{
    const Fields& f = s.fields;
    if (s.meaning == Meaning::Dephase) {
        if (phases_.empty()) {
            refuse(s, formatted(msg::WITHOUT_PHASE, f.op.c_str()), lines);
            return;
        }
        phases_.pop_back();
        statements_.setLocation(phases_.empty() ? "$" : "($+" + phases_.back() + ")");
        lines.push_back(";" + s.text);
        return;
    }
    std::string why;
    auto target = statements_.expression(withoutTrailingBlanks(f.operands), false, why);
    if (!target || trim(*target).empty()) {
        refuse(s, why.empty() ? std::string(msg::VALUE_MISSING) : why, lines);
        return;
    }
    const std::string name = names_.freshName("PHASE");
    lines.push_back(";" + s.text);
    if (!f.label.empty())
        lines.push_back(statements_.labelAtLocation(f.label));
    lines.push_back(name + "\t" + c_.zavro.directive(Meaning::Equ) + "\t(" + *target + ")-$");
    phases_.push_back(name);
    statements_.setLocation("($+" + name + ")");
}

void FileConverter::refuse(const Stmt& s, const std::string& why, std::vector<std::string>& lines)
{
    c_.problem(s.file, s.line, why);
    lines.push_back(msg::REFUSED_MARKER + s.text);
}

void FileConverter::finish()
{
    if (!open_.empty())
        c_.problem(static_cast<int>(file_), 0, msg::CONDITIONAL_OPEN_AT_FILE_END);
    if (!phases_.empty())
        c_.problem(static_cast<int>(file_), 0, msg::PHASE_OPEN_AT_FILE_END);
}

}  // namespace port
