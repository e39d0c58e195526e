#include "port/syntax/fields.h"

#include "port/zavro/language.h"
#include "port/zilog/zilog.h"

namespace port {

namespace {

// The directives whose line names what they define (X EQU 1, M MACRO).
bool namesItsLabel(const std::string& word, const Dialect& d)
{
    const Meaning m = meaningOf(d, word);
    return m == Meaning::Equ || m == Meaning::Set || (m == Meaning::Macro && !d.macroNameAfterDirective);
}

}  // namespace

bool isOperationWord(const std::string& word, const Dialect& d, const ZavroLanguage& zavro)
{
    const std::string u = upper(word);
    return zavro.instruction(u) != nullptr || meaningOf(d, word) != Meaning::None ||
           (isZilogMnemonic(u) && readsZilog(d));
}

Fields splitFields(const std::string& line, const Dialect& d, const ZavroLanguage& zavro, bool* unterminated)
{
    Fields f;
    std::vector<Token> t = tokenize(line, d, unterminated);
    if (!t.empty() && t.back().kind == TokKind::Comment) {
        f.comment = t.back().text;
        t.pop_back();
    }
    size_t i = 0;
    if (i < t.size() && t[i].kind == TokKind::Space)
        f.indent = t[i++].text;
    if (i < t.size() && t[i].kind == TokKind::Name) {
        const size_t k = skipBlanks(t, i + 1);
        bool isLabel = k < t.size() && t[k].text == ":";
        if (!isLabel && k < t.size() && (t[k].kind == TokKind::Name || t[k].kind == TokKind::Punct) &&
            (f.indent.empty() || !d.indentedLabelsNeedColon))
            isLabel = namesItsLabel(t[k].text, d);
        if (!isLabel && f.indent.empty() && d.columnOne == ColumnOne::Label)
            isLabel = true;
        if (!isLabel && f.indent.empty() && d.columnOne == ColumnOne::LabelUnlessOperation) {
            const std::string& w = t[i].text;
            const bool nextIsOperation = k < t.size() && t[k].kind == TokKind::Name &&
                                         isOperationWord(t[k].text, d, zavro);
            if (!isOperationWord(w, d, zavro) || (zavro.instruction(upper(w)) == nullptr && nextIsOperation))
                isLabel = true;
        }
        if (isLabel) {
            f.label = t[i].text;
            ++i;
            while (i < t.size() && (t[i].kind == TokKind::Space || t[i].text == ":")) {
                if (t[i].text == ":")
                    f.colon = true;
                f.afterLabel += t[i].text;
                ++i;
            }
        }
    }
    if (i < t.size() && (t[i].kind == TokKind::Name || t[i].kind == TokKind::Punct)) {
        f.op = t[i++].text;
        // A directive prefix and the word after it are one operation (.8080, .LIST).
        if (f.op.size() == 1 && d.directivePrefix.find(f.op[0]) != std::string::npos && i < t.size() &&
            (t[i].kind == TokKind::Name || t[i].kind == TokKind::Number))
            f.op += t[i++].text;
        // So are two symbols that the dialect spells a directive with (*=).
        else if (t[i - 1].kind == TokKind::Punct && i < t.size() && t[i].kind == TokKind::Punct &&
                 meaningOf(d, f.op + t[i].text) != Meaning::None)
            f.op += t[i++].text;
        while (i < t.size() && t[i].kind == TokKind::Space)
            f.gap += t[i++].text;
    }
    for (; i < t.size(); ++i)
        f.operands.push_back(t[i]);
    return f;
}

}  // namespace port
