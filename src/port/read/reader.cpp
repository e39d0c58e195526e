#include "port/read/reader.h"

#include "port/limits.h"
#include "port/messages.h"
#include "port/read/lines.h"
#include "port/zavro/language.h"
#include "port/zilog/zilog.h"

namespace port {

void Reader::run(const std::string& inputPath, const std::string& text, const std::string& outputName)
{
    if (text.find("\r\n") != std::string::npos)
        c_.eol = "\r\n";
    c_.files.push_back({inputPath, outputName, {}});
    std::vector<SrcLine> lines;
    int n = 0;
    for (const std::string& s : splitLines(text))
        lines.push_back({asRead(s, d_), 0, ++n});
    c_.result.linesRead += n;
    includeStack_.push_back(inputPath);
    processLines(lines, 0, true);
    c_.read = true;
    if (!conds_.empty())
        c_.problem(0, n, msg::CONDITIONAL_OPEN_AT_END);
}

Fields Reader::fieldsOf(const std::string& text, bool* unterminated) const
{
    return splitFields(text, d_, c_.zavro, unterminated);
}

Meaning Reader::meaningOfLine(const std::string& text) const
{
    return meaningOf(d_, fieldsOf(text).op);
}

void Reader::emit(int out, Kind k, const std::string& text, const SrcLine& l, Meaning meaning)
{
    if (k != Kind::Convert) {
        c_.files[static_cast<size_t>(out)].statements.push_back({k, text, l.file, l.line, {}, meaning, mnemonics_});
        return;
    }
    const Fields f = fieldsOf(text);
    emitStatement(out, SrcLine{text, l.file, l.line}, f, meaning == Meaning::None ? meaningOf(d_, f.op) : meaning);
}

void Reader::emitStatement(int out, const SrcLine& l, const Fields& f, Meaning meaning)
{
    switch (meaning) {
    case Meaning::Equ: case Meaning::Set: case Meaning::If: case Meaning::IfFalse: case Meaning::Else:
    case Meaning::EndIf:
        break;
    default:
        for (Cond& c : conds_)
            c.onlyDefinitions = false;
    }
    if (!f.label.empty())
        c_.labels.insert(nameKey(f.label, d_));
    Stmt s{Kind::Convert, l.text, l.file, l.line, f, meaning, mnemonics_};
    // A digit operand is taken at the place of the line: a name SET again
    // later has another value there.
    if (const Instruction* in = c_.zavro.instruction(upper(f.op)); in != nullptr && in->digits != 0)
        if (auto v = value(f.operands, nullptr); v && *v >= 0 && *v <= 0xFFFF)
            s.digit = static_cast<uint16_t>(*v);
    c_.files[static_cast<size_t>(out)].statements.push_back(std::move(s));
}

void Reader::define(const std::string& key, std::optional<int64_t> value, const std::vector<Token>* operands)
{
    c_.define(key, value, operands);
    defined(key);
}

void Reader::leave(const Scope& s)
{
    while (conds_.size() > s.conds) {
        closed(conds_.back());
        conds_.pop_back();
    }
    switches_.resize(std::min(switches_.size(), s.switches));
}

void Reader::comment(int out, const SrcLine& l, bool top)
{
    if (top)
        emit(out, Kind::Verbatim, ";" + l.text, l);
}

void Reader::refuse(int out, const SrcLine& l, const std::string& why)
{
    c_.problem(l.file, l.line, why);
    emit(out, Kind::Refused, l.text, l);
}

bool Reader::dead(size_t levels) const
{
    for (size_t k = 0; k < conds_.size() && k < levels; ++k) {
        const Cond& c = conds_[k];
        if (c.deadNested || (c.known && c.value == c.inElse))
            return true;
    }
    return false;
}

bool Reader::maybe() const
{
    for (const Cond& c : conds_)
        if (!c.known)
            return true;
    return false;
}

std::optional<int64_t> Reader::value(const std::vector<Token>& tokens, std::string* why)
{
    return c_.fullValueOf(tokens, why);
}

Reader::Flow Reader::processLines(const std::vector<SrcLine>& lines, int out, bool top)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (aborted_)
            return Flow::Abort;
        if (!top && ++work_ > EXPANDED_STATEMENTS_MAX) {
            refuse(out, lines[i], formatted(msg::EXPANSION_TOO_LONG, EXPANDED_STATEMENTS_MAX));
            aborted_ = true;
            return Flow::Abort;
        }
        textRead_ += lines[i].text.size();
        if (++linesRead_ > CONVERSION_LINES_MAX || textRead_ > CONVERSION_TEXT_MAX) {
            refuse(out, lines[i], formatted(msg::CONVERSION_TOO_LARGE, CONVERSION_LINES_MAX, CONVERSION_TEXT_MAX));
            aborted_ = true;
            return Flow::Abort;
        }
        Flow f = processOne(lines, i, out, top);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

Reader::Flow Reader::processOne(const std::vector<SrcLine>& lines, size_t& i, int out, bool top)
{
    const SrcLine& l = lines[i];
    const std::string& text = l.text;
    if (!l.refusal.empty() && !ended_) {
        refuse(out, l, l.refusal);
        return Flow::Normal;
    }
    if (ended_) {
        comment(out, l, top);
        return Flow::Normal;
    }
    if (text.size() > LINE_LENGTH_MAX) {
        refuse(out, l, formatted(msg::LINE_TOO_LONG, LINE_LENGTH_MAX));
        return Flow::Normal;
    }
    const std::string solid = trim(text);
    if (solid.empty() || solid[0] == ';' || d_.commentLineStart.find(text[0]) != std::string::npos) {
        if (top)
            emit(out, Kind::Verbatim, text, l);
        return Flow::Normal;
    }
    if (substitutes(text) && !dead()) {
        std::string why;
        auto changed = substituted(text, why);
        if (!changed) {
            refuse(out, l, why);
            return Flow::Normal;
        }
        if (*changed != text) {
            // The line as written stays as a comment before what it became.
            comment(out, l, top);
            const std::vector<SrcLine> replaced{{*changed, l.file, l.line}};
            return processLines(replaced, out, top);
        }
    }
    if (const LineRule* rule = lineRuleOf(text, d_)) {
        if (rule->action == LineAction::Controls && !dead())
            control(l, out);
        else
            comment(out, l, top);
        return Flow::Normal;
    }
    // A text substitution's definition runs to the end of the line,
    // separators included.
    const Meaning lineMeaning = d_.separator != 0 ? meaningOfLine(text) : Meaning::None;
    const bool whole = lineMeaning == Meaning::Define || lineMeaning == Meaning::DefineMore;
    std::vector<std::string> parts = whole ? std::vector<std::string>{text} : splitSeparators(text, d_);
    if (parts.size() > 1) {
        std::vector<SrcLine> sub;
        for (const std::string& p : parts)
            sub.push_back({p, l.file, l.line});
        return processLines(sub, out, top);
    }
    return statement(lines, i, out, top);
}

// One statement: blocks, conditionals, macro calls, included files and the
// end are the reader's; every other statement goes on to be converted.
Reader::Flow Reader::statement(const std::vector<SrcLine>& lines, size_t& i, int out, bool top)
{
    const SrcLine& l = lines[i];
    bool unterminated = false;
    const Fields f = fieldsOf(l.text, &unterminated);
    if (unterminated) {
        refuse(out, l, msg::STRING_NOT_CLOSED);
        return Flow::Normal;
    }
    const Meaning m = meaningOf(d_, f.op);
    if (f.label.empty() && !f.op.empty() && d_.blankStatementStart.find(f.op[0]) != std::string::npos) {
        comment(out, l, top);
        return Flow::Normal;
    }
    if (const std::optional<Flow> flow = blockStatement(lines, i, f, m, out, top))
        return *flow;
    if (conditional(m, f, l, out, top))
        return Flow::Normal;
    if (dead()) {
        comment(out, l, top);
        return Flow::Normal;
    }
    if (switchesMnemonics(m)) {
        switchMnemonics(m, f, l, out, top);
        return Flow::Normal;
    }
    const std::string opKey = nameKey(f.op, d_);
    if (!f.op.empty() && macros_.count(opKey) != 0 &&
        (d_.macrosHideInstructions || c_.zavro.instruction(upper(f.op)) == nullptr))
        return expandMacro(opKey, f, l, out, top);
    if (m == Meaning::Phase || m == Meaning::Dephase) {
        // The converter moves the labels of the lines between them, which
        // must then be the lines that are assembled, all in this file.
        if (maybe()) {
            refuse(out, l, formatted(msg::BLOCK_UNDER_CONDITION, f.op.c_str()));
            return Flow::Normal;
        }
        phaseDepth_ += m == Meaning::Phase ? 1 : phaseDepth_ > 0 ? -1 : 0;
    }
    if ((m == Meaning::Include || m == Meaning::Maclib) && phaseDepth_ > 0) {
        refuse(out, l, msg::INCLUDE_IN_PHASE);
        return Flow::Normal;
    }
    if (m == Meaning::Include || m == Meaning::Maclib) {
        std::string name = trim(joinTokens(f.operands));
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        include(name, m == Meaning::Maclib, f, l, out);
        return Flow::Normal;
    }
    if (m == Meaning::End && d_.endStops) {
        if (maybe()) {
            refuse(out, l, formatted(msg::BLOCK_UNDER_CONDITION, "END"));
            return Flow::Normal;
        }
        ended_ = true;
        // In an included file, where the dialect says so, END ends that file
        // only: it stays as a comment, since zavro's END ends everything.
        if (out != 0 && d_.endEndsItsFile) {
            comment(out, l, top);
            return Flow::Normal;
        }
        // The source assembler reads no further: the conditionals open here
        // (all of them settled) end with it.
        leave({0, 0});
    }
    if (!f.label.empty()) {
        const std::string key = nameKey(f.label, d_);
        if (m == Meaning::Equ || m == Meaning::Set)
            define(key, maybe() ? std::nullopt : value(f.operands, nullptr), &f.operands);
        else
            define(key, std::nullopt);
    }
    emitStatement(out, l, f, m);
    return Flow::Normal;
}

// The statements of macros and repeat blocks, and comment blocks; nothing
// for any other.
std::optional<Reader::Flow> Reader::blockStatement(const std::vector<SrcLine>& lines, size_t& i, const Fields& f,
                                                   Meaning m, int out, bool top)
{
    const SrcLine& l = lines[i];
    switch (m) {
    case Meaning::Macro:
    case Meaning::Rept:
    case Meaning::Irp:
    case Meaning::Irpc:
    case Meaning::While:
        return block(lines, i, f, m, out, top);
    case Meaning::EndMacro:
        if (dead())
            comment(out, l, top);
        else
            refuse(out, l, msg::ENDM_WITHOUT_BLOCK);
        return Flow::Normal;
    case Meaning::ExitMacro:
        if (dead()) {
            comment(out, l, top);
        } else if (top) {
            refuse(out, l, formatted(msg::OUTSIDE_MACRO, "EXITM"));
        } else if (maybe()) {
            refuse(out, l, formatted(msg::BLOCK_UNDER_CONDITION, "EXITM"));
        } else {
            return Flow::Exit;
        }
        return Flow::Normal;
    case Meaning::Local:
        if (top && !dead())
            refuse(out, l, formatted(msg::OUTSIDE_MACRO, "LOCAL"));
        else
            comment(out, l, top);
        return Flow::Normal;
    case Meaning::CommentBlock:
        commentBlock(lines, i, f, out, top);
        return Flow::Normal;
    case Meaning::Define:
    case Meaning::DefineMore:
        substitution(m, f, l, out, top);
        return Flow::Normal;
    default:
        return std::nullopt;
    }
}

// A block of comment text that ends at the next use of the character that
// follows the directive (.COMMENT *...*).
void Reader::commentBlock(const std::vector<SrcLine>& lines, size_t& i, const Fields& f, int out, bool top)
{
    const std::string rest = trim(joinTokens(f.operands) + f.comment);
    comment(out, lines[i], top);
    if (rest.empty())
        return;
    const char delimiter = rest[0];
    if (rest.find(delimiter, 1) != std::string::npos)
        return;
    while (++i < lines.size()) {
        comment(out, lines[i], top);
        if (lines[i].text.find(delimiter) != std::string::npos)
            break;
    }
}

}  // namespace port
