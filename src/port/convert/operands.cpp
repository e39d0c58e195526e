// Expressions and lists of operands in zavro's syntax.
#include <cstdio>

#include "port/convert/statements.h"
#include "port/messages.h"
#include "port/names/names.h"
#include "port/syntax/expression.h"
#include "port/syntax/range.h"
#include "port/zavro/writing.h"

namespace port {

namespace {

// The precedence level of a binary operation in the dialect (the index of
// its level), or -1.
int levelOf(const Dialect& d, Op op)
{
    for (size_t k = 0; k < d.levels.size(); ++k)
        for (const OperatorSpelling& s : d.levels[k].binary)
            if (s.op == op)
                return static_cast<int>(k);
    return -1;
}

// Whether the dialect binds + - * / as zavro does: * and / on one level,
// tighter than + and - on another.
bool arithmeticAsZavro(const Dialect& d)
{
    const int add = levelOf(d, Op::Add), mul = levelOf(d, Op::Mul);
    return add >= 0 && add == levelOf(d, Op::Sub) && mul > add && mul == levelOf(d, Op::Div);
}

// Whether zavro reads the expression as the source does when only its
// names, numbers and strings are respelled: values, brackets and + - * /
// without a leading sign, in a dialect that binds them as zavro does.
bool readsAlike(const std::vector<Token>& tokens, const Dialect& d, const ZavroLanguage& zavro)
{
    if (!arithmeticAsZavro(d))
        return false;
    const Token* prev = nullptr;
    for (size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == TokKind::Space)
            continue;
        if (skipInstructionValue(tokens, k, d, zavro) != k)
            return false;
        if (t.kind == TokKind::Name && isWordOperator(upper(t.text), d))
            return false;
        if (t.kind == TokKind::String && stringChars(t.text, d).size() > 2)
            return false;
        if (t.kind == TokKind::Punct) {
            const std::string& p = t.text;
            if (p == "+" || p == "-") {
                if (prev == nullptr || (prev->kind == TokKind::Punct && prev->text != ")" && prev->text != "$"))
                    return false;
            } else if (p != "*" && p != "/" && p != "(" && p != ")" && p != "$") {
                return false;
            }
        }
        prev = &t;
    }
    return true;
}

bool hasNoZavroForm(const Expr& e)
{
    return e.op == Op::Pow || e.op == Op::Mirror || (e.a && hasNoZavroForm(*e.a)) || (e.b && hasNoZavroForm(*e.b));
}

// Each "$" of a list's item written "($-n)", n the bytes placed before the
// item; whether there was one.
bool locationBack(std::vector<Token>& item, size_t placed, const Dialect& d)
{
    std::vector<Token> moved;
    bool any = false;
    const Token* before = nullptr;  // the last solid token
    for (const Token& t : item) {
        // A location symbol that is also an operator is the location where
        // no value stands before it.
        const bool location = isLocation(t, d) && (t.text == "$" || before == nullptr || !endsValue(*before, d));
        if (t.kind != TokKind::Space)
            before = &t;
        if (location) {
            moved.insert(moved.end(), {{TokKind::Punct, "("},
                                       t,
                                       {TokKind::Punct, "-"},
                                       {TokKind::Number, std::to_string(placed)},
                                       {TokKind::Punct, ")"}});
            any = true;
        } else {
            moved.push_back(t);
        }
    }
    item = std::move(moved);
    return any;
}

}  // namespace

std::optional<std::string> StatementConverter::expression(const std::vector<Token>& tokens, bool truth,
                                                          std::string& why, bool condition) const
{
    const auto e = parseWhole(tokens, d_, c_.parsing(), &why);
    if (!e)
        return std::nullopt;
    // Where zavro would compute another value, a value known while
    // converting is written as the number the source assembler computes;
    // nothing (`why` kept) when it is not known.
    auto knownValue = [&]() -> std::optional<std::string> {
        auto v = c_.fullValueOf(tokens, nullptr);
        if (!v)
            return std::nullopt;
        why.clear();
        return zavroHexadecimal(*v);
    };
    if (wideValues(d_)) {
        why = wideValueProblem(*e, [this](const std::string& n) { return c_.nameRange(n); }, d_,
                               truth || condition);
        if (!why.empty())
            return knownValue();
    }
    why = fractionProblem(*e, d_);
    if (!why.empty())
        return isWhole(*e, d_) ? knownValue() : std::nullopt;
    if (readsAlike(tokens, d_, c_.zavro)) {
        // Keep the spelling and spacing.
        std::string s;
        for (const Token& t : tokens) {
            if (t.kind == TokKind::Name) {
                s += names_.zavroName(t.text);
            } else if (t.kind == TokKind::Number) {
                s += zavroNumber(t.text, parseNumber(t.text, d_).value_or(Number{}), d_);
            } else if (t.kind == TokKind::String) {
                auto c = zavroString(inValueOrder(stringChars(t.text, d_), d_), why);
                if (!c)
                    return std::nullopt;
                s += *c;
            } else if (t.text == "$") {
                s += location_;
            } else {
                s += t.text;
            }
        }
        return s;
    }
    const ZavroSpelling spelling{d_, c_.zavro, [this](const std::string& n) { return names_.zavroName(n); },
                                 location_};
    std::string printWhy;
    if (auto printed = printZavro(*e, spelling, truth, &printWhy))
        return printed;
    // So is an operation that zavro has no form for.
    why = printWhy;
    return hasNoZavroForm(*e) ? knownValue() : std::nullopt;
}

std::optional<std::string> StatementConverter::stringItem(Meaning m, const std::string& token,
                                                          std::vector<std::string>* itemTexts) const
{
    std::string chars = stringChars(token, d_);
    if (m == Meaning::Dc && !chars.empty())
        chars.back() = static_cast<char>(static_cast<unsigned char>(chars.back()) | 0x80);
    bool plain = true;
    for (char c : chars)
        if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
            plain = false;
    std::string out;
    if (!plain) {
        // zavro's strings keep 7 bits: the bytes as numbers.
        for (size_t c = 0; c < chars.size(); ++c) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%s0%02XH", c > 0 ? "," : "", static_cast<unsigned char>(chars[c]));
            out += buf;
            if (itemTexts != nullptr)
                itemTexts->push_back(buf + (c > 0 ? 1 : 0));
        }
        return out;
    }
    // A long string as strings of at most 100 characters.
    for (size_t from = 0; from == 0 || from < chars.size(); from += 100) {
        std::string str = "\"";
        for (size_t c = from; c < chars.size() && c < from + 100; ++c) {
            if (chars[c] == '"' || chars[c] == '\\')
                str += '\\';
            str += chars[c];
        }
        str += "\"";
        if (from > 0)
            out += ",";
        out += str;
        if (itemTexts != nullptr)
            itemTexts->push_back(str);
    }
    return out;
}

// Whether a string in a DW list places a word for each of its characters
// (Dialect::wordStringQuotes) rather than being one value.
bool StatementConverter::wordPerCharacter(const std::string& token) const
{
    return !d_.wordStringQuotes.empty() && !token.empty() &&
           (d_.wordStringQuotes.find(token[0]) != std::string::npos || stringChars(token, d_).size() > 2);
}

// A string in a DW list as a word for each character.
std::optional<std::string> StatementConverter::wordsItem(const std::string& token, std::vector<std::string>* itemTexts,
                                                         std::string& why) const
{
    std::string words;
    for (char c : stringChars(token, d_)) {
        const std::string w = zavroChar(static_cast<unsigned char>(c));
        words += (words.empty() ? "" : ",") + w;
        if (itemTexts != nullptr)
            itemTexts->push_back(w);
    }
    if (words.empty()) {
        why = msg::EMPTY_OPERAND;
        return std::nullopt;
    }
    return words;
}

std::optional<std::string> StatementConverter::operands(Meaning m, const std::vector<Token>& tokens,
                                                        std::string& why, std::vector<std::string>* itemTexts,
                                                        bool* locationMoved) const
{
    std::vector<std::vector<Token>> items = commaItems(tokens);
    const bool isDb = m == Meaning::Db || m == Meaning::Dc;
    const bool isDw = m == Meaning::Dw;
    // The source assemblers give "$" in every item of a list the address of
    // the statement; zavro moves it on with the items placed before, so a
    // "$" after the first item is written as "($-n)".
    size_t placed = 0;
    std::string out;
    for (size_t k = 0; k < items.size(); ++k) {
        std::vector<Token>& it = items[k];
        if ((isDb || isDw) && placed > 0 && locationBack(it, placed, d_) && locationMoved != nullptr)
            *locationMoved = true;
        size_t solid = 0;
        const Token* only = nullptr;
        for (const Token& t : it)
            if (t.kind != TokKind::Space) {
                ++solid;
                only = &t;
            }
        const bool string = solid == 1 && only->kind == TokKind::String;
        const bool wordString = isDw && string && wordPerCharacter(only->text);
        placed += wordString ? 2 * stringChars(only->text, d_).size()
                  : isDw     ? 2
                             : (isDb && string ? stringChars(only->text, d_).size() : 1);
        std::string lead, trail;
        while (!it.empty() && it.front().kind == TokKind::Space) {
            lead += it.front().text;
            it.erase(it.begin());
        }
        while (!it.empty() && it.back().kind == TokKind::Space) {
            trail = it.back().text + trail;
            it.pop_back();
        }
        if (k > 0)
            out += ",";
        out += lead;
        if (it.empty()) {
            if (items.size() == 1)
                break;
            why = msg::EMPTY_OPERAND;
            return std::nullopt;
        }
        std::optional<std::string> text;
        if (isDb && it.size() == 1 && it[0].kind == TokKind::String) {
            text = stringItem(m, it[0].text, itemTexts);
        } else if (wordString) {
            text = wordsItem(it[0].text, itemTexts, why);
        } else if (m == Meaning::Dc) {
            // DC sets the top bit of a string's last character; the
            // assemblers that read other items give them other meanings.
            why = msg::DC_ITEM_NOT_STRING;
            return std::nullopt;
        } else {
            text = expression(it, m == Meaning::If, why);
            if (text && itemTexts != nullptr)
                itemTexts->push_back(*text);
        }
        if (!text)
            return std::nullopt;
        out += *text + trail;
    }
    return out;
}

}  // namespace port
