/*
 * Turns one parsed statement into lines of zavro source, appended to `lines`, or returns false
 * with the reason in `why`. convert() settles the label and the spacing in a Line (head, gap,
 * tail), then hands over to instruction() when zavro knows the mnemonic and to directive()
 * otherwise. directive() chooses by the statement's meaning and leaves value lists and listing
 * control to methods of their own. Operand text comes from operands() and expression(), which
 * respell names, numbers and strings. Two cases, a label under PHASE and a Text directive, rewrite
 * the statement and pass it through convert() again. location_, the text written for the current
 * address, decides how labels and "$" come out.
 */
#include "port/convert/statements.h"

#include <algorithm>

#include "port/limits.h"
#include "port/messages.h"
#include "port/names/names.h"
#include "port/zavro/language.h"

namespace port {

namespace {

// directive() tests this before its switch, so the cases for these meanings can count on operands
// that are blank at most.
bool takesNoOperands(Meaning m)
{
    return m == Meaning::Else || m == Meaning::EndIf || m == Meaning::List || m == Meaning::NoList ||
           m == Meaning::Drop || m == Meaning::Eject;
}

}  // namespace

bool StatementConverter::convert(const Stmt& s, std::vector<std::string>& lines, std::string& why) const
{
    const Fields& f = s.fields;
    // EQU and SET are left out because their label names the operand's value, not an address.
    if (location_ != "$" && !f.label.empty() && s.meaning != Meaning::Equ && s.meaning != Meaning::Set) {
        // Between PHASE and DEPHASE a label takes the address the code runs at.
        lines.push_back(labelAtLocation(f.label));
        // The label now has its own line, so the rest is converted as an unlabelled statement. The
        // empty label also ends the recursion, as the test above fails the second time. The indent
        // must not stay empty, or the operation would start in the label's column.
        Stmt unlabelled = s;
        unlabelled.fields.label.clear();
        unlabelled.fields.colon = false;
        unlabelled.fields.indent = f.indent.empty() ? "\t" : f.indent;
        unlabelled.fields.afterLabel.clear();
        if (f.op.empty())
            return true;
        return convert(unlabelled, lines, why);
    }
    Line line;
    if (!f.label.empty()) {
        line.head = names_.zavroName(f.label) + (f.colon ? ":" : "");
        std::string gap;
        // A colon is written from f.colon alone, so those in afterLabel are dropped: a colon and
        // two blanks after the label give one colon and two blanks.
        for (char c : f.afterLabel)
            if (c != ':')
                gap += c;
        line.head += gap;
        if (f.op.empty()) {
            const std::string rest = trim(joinTokens(f.operands));
            if (!rest.empty()) {
                why = formatted(msg::AFTER_LABEL, rest.c_str());
                return false;
            }
            // Without a gap the comment would run into the label, so a tab parts them.
            if (!f.comment.empty() && gap.empty())
                line.head += "\t";
            lines.push_back(line.head + f.comment);
            return true;
        }
        // The same holds for the operation: label and mnemonic need something between them.
        if (gap.empty())
            line.head += "\t";
    } else {
        line.head = f.indent.empty() ? "\t" : f.indent;
    }
    line.gap = f.gap;
    line.hasOperands = !trim(joinTokens(f.operands)).empty();
    // The source may have no blank between operation and operands; a tab keeps zavro from reading
    // both as one word.
    if (line.gap.empty() && line.hasOperands)
        line.gap = "\t";
    line.tail = f.comment;
    // The mnemonic is looked up first and without regard to case, so a word that is a zavro
    // instruction is converted as one whatever s.meaning says.
    if (const Instruction* in = c_.zavro.instruction(upper(f.op)))
        return instruction(s, *in, line, lines, why);
    return directive(s, line, lines, why);
}

std::string StatementConverter::labelAtLocation(const std::string& label) const
{
    return names_.zavroName(label) + "\t" + c_.zavro.directive(Meaning::Equ) + "\t" + location_;
}

// Register operands in the case of the mnemonic and without blanks, since
// zavro looks the mnemonic and its registers up as one word; then the
// expression, or the digit of RST.
bool StatementConverter::instruction(const Stmt& s, const Instruction& in, const Line& line,
                                     std::vector<std::string>& lines, std::string& why) const
{
    const Fields& f = s.fields;
    const auto& t = f.operands;
    // Tells whether the last register must be followed by a comma as well.
    const bool expressionFollows = in.expression || in.digits != 0;
    std::string ops;
    size_t k = 0;
    for (int r = 0; r < in.registers; ++r) {
        k = skipBlanks(t, k);
        // A register must stand here as a plain name that zavro knows. With two registers and no
        // value, "b , c" after an upper-case mnemonic becomes "B,C".
        if (k >= t.size() || t[k].kind != TokKind::Name || !c_.zavro.isRegister(upper(t[k].text))) {
            why = formatted(msg::REGISTER_EXPECTED, f.op.c_str());
            return false;
        }
        ops += inCaseOf(t[k].text, f.op);
        ++k;
        if (r + 1 < in.registers || expressionFollows) {
            k = skipBlanks(t, k);
            if (k >= t.size() || t[k].text != ",") {
                why = formatted(msg::COMMA_EXPECTED, f.op.c_str());
                return false;
            }
            ops += ",";
            ++k;
        }
    }
    const std::vector<Token> rest(t.begin() + static_cast<long>(k), t.end());
    // Bit n of in.digits is set when the digit n is allowed. A digit already held in s.digit is
    // used before the operand is evaluated.
    if (in.digits != 0) {
        std::string w;
        auto v = s.digit ? s.digit : c_.valueOf(rest, &w);
        // The test against 32 has to come before the shift, since shifting a 32-bit value by 32 or
        // more is undefined.
        if (!v || *v >= 32 || (in.digits & (1u << *v)) == 0) {
            // The lowest and highest set bits give the range for the message: a mask of 0FFH
            // reports 0 to 7. Gaps between them are not told.
            int last = 31;
            while (last > 0 && (in.digits & (1u << last)) == 0)
                --last;
            int first = 0;
            while (first < last && (in.digits & (1u << first)) == 0)
                ++first;
            why = formatted(msg::DIGIT_EXPECTED, upper(f.op).c_str(), first, last);
            return false;
        }
        // The value is written as a decimal digit in place of the source expression. Setting k to
        // the end marks the operand tokens as used, so the closing loop finds nothing left.
        ops += std::to_string(*v);
        k = t.size();
    } else if (in.expression) {
        auto e = operands(Meaning::None, rest, why);
        if (!e)
            return false;
        // operands() accepts an empty list and returns empty text, so a value missing after a
        // register has to be caught here.
        if (in.registers > 0 && trim(*e).empty()) {
            why = msg::VALUE_MISSING;
            return false;
        }
        ops += *e;
        k = t.size();
    }
    // Reached with tokens left only when the instruction takes no value: blanks are kept, anything
    // else is refused.
    for (; k < t.size(); ++k) {
        if (t[k].kind != TokKind::Space) {
            why = formatted(msg::AFTER_OPERANDS, t[k].text.c_str());
            return false;
        }
        ops += t[k].text;
    }
    const std::string op = inCaseOf(f.op, f.op);
    // The gap is left out when neither operands nor a comment follow, which avoids trailing
    // blanks.
    lines.push_back(line.head + op + (ops.empty() && line.tail.empty() ? "" : line.gap) + ops + line.tail);
    return true;
}

bool StatementConverter::directive(const Stmt& s, const Line& line, std::vector<std::string>& lines,
                                   std::string& why) const
{
    const Fields& f = s.fields;
    const Meaning m = s.meaning;
    if (takesNoOperands(m) && line.hasOperands) {
        why = formatted(msg::AFTER_DIRECTIVE, trim(joinTokens(f.operands)).c_str(), f.op.c_str());
        return false;
    }
    switch (m) {
    case Meaning::Equ: case Meaning::Set: case Meaning::Org: case Meaning::Db: case Meaning::Dc:
    case Meaning::Dw: case Meaning::Ds: case Meaning::Fill: case Meaning::FillValueFirst: case Meaning::Zeros:
    case Meaning::If: case Meaning::PageLength:
    case Meaning::PageWidth:
        return valueDirective(s, line, lines, why);
    case Meaning::IfFalse: {
        // Zavro gets the inverted condition as a comparison with zero. The brackets make it apply
        // to the whole expression: A+1 becomes (A+1)==0.
        auto e = expression(withoutTrailingBlanks(f.operands), false, why, true);
        if (!e)
            return false;
        lines.push_back(line.head + inCaseOf(c_.zavro.directive(m), f.op) + line.gap + "(" + *e + ")==0" + line.tail);
        return true;
    }
    case Meaning::Text: {
        // The string alone is placed; what follows it goes into the comment.
        auto str = std::find_if(f.operands.begin(), f.operands.end(),
                                [](const Token& t) { return t.kind == TokKind::String; });
        // Only blanks may stand before the first string.
        if (str == f.operands.end() || !trim(joinTokens(std::vector<Token>(f.operands.begin(), str))).empty()) {
            why = formatted(msg::STRING_EXPECTED, f.op.c_str());
            return false;
        }
        // The copy goes back through convert() as a DB, which builds its label and spacing afresh
        // from the fields. With 'HI' 5 and the comment ";x", the string is placed and the comment
        // becomes ";5 ;x".
        Stmt placed = s;
        placed.meaning = Meaning::Db;
        placed.fields.operands = {*str};
        const std::string ignored = trim(joinTokens(std::vector<Token>(str + 1, f.operands.end())));
        if (!ignored.empty())
            placed.fields.comment = ";" + ignored + (f.comment.empty() ? "" : " " + f.comment);
        return convert(placed, lines, why);
    }
    case Meaning::Else: case Meaning::EndIf:
        lines.push_back(line.head + inCaseOf(c_.zavro.directive(m), f.op) + f.gap + joinTokens(f.operands) + line.tail);
        return true;
    case Meaning::End: {
        const std::string start = trim(joinTokens(f.operands));
        std::string tail = line.tail;
        // The start address is not passed on as an operand; it is noted in the comment, after any
        // comment already there.
        if (!start.empty())
            tail = (tail.empty() ? ";" : tail + " ") + formatted(msg::START_ADDRESS, start.c_str());
        lines.push_back(line.head + inCaseOf(c_.zavro.directive(m), f.op) + (tail.empty() ? "" : "\t") + tail);
        return true;
    }
    case Meaning::Title: case Meaning::Subtitle: case Meaning::Page: case Meaning::Eject:
    case Meaning::List: case Meaning::NoList:
        return listingDirective(s, line, lines, why);
    case Meaning::Drop: case Meaning::DropText: case Meaning::Maclib:
        // The whole statement is kept as a comment and counts as converted.
        lines.push_back(";" + s.text);
        return true;
    case Meaning::Radix: {
        std::vector<Token> core;
        for (const Token& t : f.operands)
            if (t.kind != TokKind::Space)
                core.push_back(t);
        // The operand is compared as text, so only a plain 10 passes; 0AH is refused although it
        // is the same number.
        if (core.size() == 1 && core[0].text == "10") {
            lines.push_back(";" + s.text);
            return true;
        }
        why = msg::RADIX_NOT_CONVERTED;
        return false;
    }
    case Meaning::Error:
        // Kept as written: zavro reports it as not recognised if it is ever
        // assembled, as the source assembler reports its forced error.
        lines.push_back(s.text);
        return true;
    case Meaning::Linker:
        why = formatted(msg::NEEDS_LINKER, f.op.c_str());
        return false;
    case Meaning::OtherProcessor:
        why = formatted(msg::OTHER_PROCESSOR, f.op.c_str());
        return false;
    case Meaning::Processor: {
        const std::string named = trim(joinTokens(f.operands));
        // A processor that the dialect lists, in either case, needs no directive, so the statement
        // becomes a comment. Others are refused.
        for (const std::string& p : d_.processors) {
            if (upper(p) == upper(named)) {
                lines.push_back(";" + s.text);
                return true;
            }
        }
        why = formatted(msg::OTHER_PROCESSOR, (f.op + " " + named).c_str());
        return false;
    }
    case Meaning::NumberSyntax:
        why = formatted(msg::NUMBER_SYNTAX, f.op.c_str());
        return false;
    case Meaning::NotConverted:
        why = formatted(msg::NOT_CONVERTED, f.op.c_str());
        return false;
    default:
        why = formatted(msg::UNKNOWN_OPERATION, f.op.c_str());
        return false;
    }
}

// The directives whose operands are values: zavro's directive with the
// operands converted; a DB or DW list too long for one line goes on over
// several.
bool StatementConverter::valueDirective(const Stmt& s, const Line& line, std::vector<std::string>& lines,
                                        std::string& why) const
{
    const Fields& f = s.fields;
    const Meaning m = s.meaning;
    if ((m == Meaning::Equ || m == Meaning::Set) && f.label.empty()) {
        why = formatted(msg::WITHOUT_NAME, f.op.c_str());
        return false;
    }
    // An empty result means that nothing is reserved and the conversion goes on; otherwise the
    // statement is finished, and the value held is the success or failure to return.
    if (auto reserved = reservation(s, line, lines, why))
        return *reserved;
    // Holds the converted pieces one by one. A long string adds several, so the count can exceed
    // the number of source operands.
    std::vector<std::string> items;
    bool locationMoved = false;
    auto e = operands(m, f.operands, why, &items, &locationMoved);
    if (!e)
        return false;
    // zavro's DS takes the count, then the value.
    if (m == Meaning::Fill && items.size() == 1)
        *e += ",0FFH";
    if (m == Meaning::Zeros && items.size() == 1)
        *e += ",0";
    // The value comes first in the source, so the two are exchanged: "0,10" becomes "10,0".
    if (m == Meaning::FillValueFirst && items.size() == 2)
        *e = trim(items[1]) + "," + trim(items[0]);
    // This counts the converted source operands; a value appended to *e above does not change
    // items.
    if ((m == Meaning::Zeros && items.size() != 1) || (m == Meaning::FillValueFirst && items.size() != 2)) {
        why = formatted(msg::OPERANDS_EXPECTED, f.op.c_str(), m == Meaning::Zeros ? 1 : 2);
        return false;
    }
    const std::string op = inCaseOf(c_.zavro.directive(m), f.op);
    const std::string text = line.head + op + (line.hasOperands ? line.gap : "") + *e;
    const bool isList = m == Meaning::Db || m == Meaning::Dc || m == Meaning::Dw;
    // The comment is not counted in the length. A list with a single piece cannot be broken and
    // stays on one line however long it is.
    if (!isList || text.size() <= LINE_FIT || items.size() <= 1) {
        lines.push_back(text + line.tail);
        return true;
    }
    // A list in which operands() rewrote a location is refused here rather than broken up; one
    // that fits on its line has already been written above.
    if (locationMoved) {
        why = msg::LIST_TOO_LONG_WITH_LOCATION;
        return false;
    }
    // The comment gets a line of its own ahead of the list.
    if (!line.tail.empty())
        lines.push_back(line.tail);
    std::string cur = line.head + op + line.gap;
    bool first = true;
    for (const std::string& item : items) {
        const std::string piece = trim(item);
        if (!first && cur.size() + 1 + piece.size() > LINE_FIT) {
            lines.push_back(cur);
            // Continuation lines start with a tab and not with line.head, which would define the
            // label again.
            cur = "\t" + op + "\t";
            first = true;
        }
        cur += (first ? "" : ",") + piece;
        first = false;
    }
    lines.push_back(cur);
    return true;
}

// "DB ?" or "DW ?,?": space reserved without a value.  Nothing when the
// list holds no such item.
std::optional<bool> StatementConverter::reservation(const Stmt& s, const Line& line, std::vector<std::string>& lines,
                                                    std::string& why) const
{
    const Meaning m = s.meaning;
    if (d_.reserveItem.empty() || (m != Meaning::Db && m != Meaning::Dw))
        return std::nullopt;
    // Counting starts at 1 because n commas separate n+1 items; the last one has no comma after it
    // and is closed by the call after the loop.
    size_t items = 1, reserved = 0;
    std::string item;
    auto end = [&] {
        if (trim(item) == d_.reserveItem)
            ++reserved;
        item.clear();
    };
    for (const Token& t : s.fields.operands) {
        if (t.text == ",") {
            end();
            ++items;
        } else {
            item += t.text;
        }
    }
    end();
    if (reserved == 0)
        return std::nullopt;
    // One DS cannot hold both reserved space and values, so a mixed list is refused.
    if (reserved != items) {
        why = formatted(msg::RESERVE_WITH_VALUES, d_.reserveItem.c_str());
        return false;
    }
    // "DW ?,?" gives 2 items of 2 bytes, so a DS of 4.
    const size_t bytes = items * (m == Meaning::Dw ? 2 : 1);
    lines.push_back(line.head + inCaseOf(c_.zavro.directive(Meaning::Ds), s.fields.op) + line.gap +
                    std::to_string(bytes) + line.tail);
    return true;
}

bool StatementConverter::listingDirective(const Stmt& s, const Line& line, std::vector<std::string>& lines,
                                          std::string& why) const
{
    const Fields& f = s.fields;
    const Meaning m = s.meaning;
    if (m == Meaning::Title || m == Meaning::Subtitle) {
        std::string title = trim(joinTokens(f.operands));
        // A quoted title is written as its bare characters.
        if (!title.empty() && (title[0] == '\'' || title[0] == '"'))
            title = stringChars(title, d_);
        // A comment goes on a line ahead, leaving the title text last on its own line.
        if (!line.tail.empty())
            lines.push_back(line.head + line.tail);
        if (m == Meaning::Title)
            lines.push_back(line.head + inCaseOf(c_.zavro.directive(m), f.op) + line.gap + title);
        else
            lines.push_back(";" + s.text);
        return true;
    }
    // With an operand the directive sets the page length, so it is written as zavro's directive
    // for that; without one it falls through to the plain form below.
    if (m == Meaning::Page && line.hasOperands) {
        auto e = operands(Meaning::None, f.operands, why);
        if (!e)
            return false;
        lines.push_back(line.head + inCaseOf(c_.zavro.directive(Meaning::PageLength), f.op) + line.gap + *e +
                        line.tail);
        return true;
    }
    lines.push_back(line.head + inCaseOf(c_.zavro.directive(m), f.op) + line.tail);
    return true;
}

}  // namespace port
