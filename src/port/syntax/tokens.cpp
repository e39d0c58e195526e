#include "port/syntax/tokens.h"

#include <cctype>
#include <optional>

#include "port/zilog/zilog.h"

namespace port {

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

std::string joinTokens(const std::vector<Token>& t, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < t.size() && i < to; ++i)
        s += t[i].text;
    return s;
}

size_t skipBlanks(const std::vector<Token>& t, size_t k)
{
    while (k < t.size() && t[k].kind == TokKind::Space)
        ++k;
    return k;
}

std::vector<Token> withoutTrailingBlanks(std::vector<Token> tokens)
{
    while (!tokens.empty() && tokens.back().kind == TokKind::Space)
        tokens.pop_back();
    return tokens;
}

size_t closingBracket(const std::vector<Token>& t, size_t open)
{
    int depth = 0;
    for (size_t k = open; k < t.size(); ++k) {
        if (t[k].text == "(")
            ++depth;
        else if (t[k].text == ")" && --depth == 0)
            return k;
    }
    return std::string::npos;
}

std::vector<std::vector<Token>> commaItems(const std::vector<Token>& tokens)
{
    std::vector<std::vector<Token>> items(1);
    int depth = 0;
    for (const Token& t : tokens) {
        if (t.text == "(")
            ++depth;
        else if (t.text == ")")
            --depth;
        if (t.text == "," && depth == 0)
            items.emplace_back();
        else
            items.back().push_back(t);
    }
    return items;
}

int digitValue(unsigned char c)
{
    return std::isdigit(c) ? c - '0' : std::isxdigit(c) ? std::toupper(c) - 'A' + 10 : 99;
}

bool separatesDigits(char c, const Dialect& d)
{
    return c == '$' && (d.dollarIgnored || d.dollarInNumbersIgnored);
}

std::string withoutDigitSeparators(const std::string& number, const Dialect& d)
{
    std::string digits;
    for (char c : number)
        if (!separatesDigits(c, d))
            digits += c;
    return digits;
}

bool isNameStart(unsigned char c, const Dialect& d)
{
    return std::isalpha(c) != 0 || (c != 0 && d.nameStart.find(static_cast<char>(c)) != std::string::npos);
}

bool isNamePart(unsigned char c, const Dialect& d)
{
    return std::isalnum(c) != 0 || (c != 0 && d.namePart.find(static_cast<char>(c)) != std::string::npos);
}

namespace {

bool isBlank(unsigned char c)
{
    return c <= ' ' || c == 0x7F;
}

bool startsWithMark(const std::string& line, size_t i, const std::string& mark)
{
    if (line.size() - i < mark.size())
        return false;
    for (size_t k = 0; k < mark.size(); ++k)
        if (std::toupper(static_cast<unsigned char>(line[i + k])) != std::toupper(static_cast<unsigned char>(mark[k])))
            return false;
    return true;
}

// The length of a number written with a radix mark in front that does not
// begin with a digit ("$FF", "%1010", "&H1F"), or 0.
size_t prefixedNumber(const std::string& line, size_t i, const Dialect& d)
{
    for (const RadixMark& p : d.prefixes) {
        if (p.mark.empty() || std::isdigit(static_cast<unsigned char>(p.mark[0])) || !startsWithMark(line, i, p.mark))
            continue;
        size_t j = i + p.mark.size();
        if (j >= line.size() || digitValue(static_cast<unsigned char>(line[j])) >= p.radix)
            continue;
        while (j < line.size() && std::isalnum(static_cast<unsigned char>(line[j])))
            ++j;
        return j - i;
    }
    return 0;
}

// The end of a string that starts at i, or npos when it is not closed.
size_t stringEnd(const std::string& line, size_t i, const Dialect& d)
{
    const char q = line[i];
    for (size_t j = i + 1; j < line.size(); ++j) {
        if (line[j] == '\\' && !d.escapes.empty()) {
            ++j;
            continue;
        }
        if (line[j] != q)
            continue;
        if (d.doubledQuote && j + 1 < line.size() && line[j + 1] == q) {
            ++j;
            continue;
        }
        return j;
    }
    return std::string::npos;
}

// The character code of a numeric escape whose backslash is at s[k]: "\65"
// (decimal, up to three digits), "\x41" (up to two hexadecimal digits),
// "\0101" (a zero and up to three octal digits); k is left on its last
// character.  Nothing when no digit follows the backslash.
std::optional<unsigned> numericEscape(const std::string& s, size_t& k)
{
    size_t i = k + 1;
    int radix = 10;
    size_t most = 3;
    if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        radix = 16;
        most = 2;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        radix = 8;
        ++i;
    }
    unsigned value = 0;
    size_t n = 0;
    while (n < most && i + n < s.size() && digitValue(static_cast<unsigned char>(s[i + n])) < radix)
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digitValue(static_cast<unsigned char>(s[i + n++])));
    if (n == 0)
        return std::nullopt;
    k = i + n - 1;
    return value & 0xFF;
}

}  // namespace

std::vector<Token> tokenize(const std::string& line, const Dialect& d, bool* unterminated)
{
    std::vector<Token> out;
    if (unterminated != nullptr)
        *unterminated = false;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(line[i]);
        const auto next = static_cast<unsigned char>(i + 1 < n ? line[i + 1] : '\0');
        size_t j = i + 1;
        TokKind kind = TokKind::Punct;
        if (isBlank(c)) {
            while (j < n && isBlank(static_cast<unsigned char>(line[j])))
                ++j;
            kind = TokKind::Space;
        } else if (c == ';') {
            out.push_back({TokKind::Comment, line.substr(i)});
            break;
        } else if (d.quotes.find(static_cast<char>(c)) != std::string::npos) {
            const size_t end = stringEnd(line, i, d);
            if (end == std::string::npos) {
                if (unterminated != nullptr)
                    *unterminated = true;
                out.push_back({TokKind::String, line.substr(i)});
                break;
            }
            j = end + 1;
            kind = TokKind::String;
        } else if (size_t len = prefixedNumber(line, i, d); len > 0) {
            j = i + len;
            kind = TokKind::Number;
        } else if (isNameStart(c, d) || (c == '$' && d.dollarStartsName && isNameStart(next, d))) {
            while (j < n && isNamePart(static_cast<unsigned char>(line[j]), d))
                ++j;
            kind = TokKind::Name;
            // The Z80's second accumulator and flags, AF', where Zilog mnemonics are read.
            if (j - i == 2 && j < n && line[j] == '\'' && upper(line.substr(i, 2)) == "AF" && readsZilog(d))
                ++j;
        } else if (std::isdigit(c)) {
            while (j < n && (std::isalnum(static_cast<unsigned char>(line[j])) || separatesDigits(line[j], d)))
                ++j;
            kind = TokKind::Number;
        } else if (c >= 0x80) {
            // Bytes outside ASCII are no part of any syntax: a run of them is one token.
            while (j < n && static_cast<unsigned char>(line[j]) >= 0x80)
                ++j;
        } else {
            for (const std::string& s : d.symbols)
                if (line.compare(i, s.size(), s) == 0 && s.size() > j - i)
                    j = i + s.size();
        }
        out.push_back({kind, line.substr(i, j - i)});
        i = j;
    }
    return out;
}

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

}  // namespace

std::string stringChars(const std::string& token, const Dialect& d)
{
    std::string out;
    if (token.empty())
        return out;
    const char q = token[0];
    for (size_t k = 1; k < token.size(); ++k) {
        const char c = token[k];
        if (c == '\\' && !d.escapes.empty() && k + 1 < token.size()) {
            if (d.numericEscapes) {
                if (auto code = numericEscape(token, k)) {
                    out += static_cast<char>(*code);
                    continue;
                }
            }
            const char e = token[++k];
            if (d.octalEscapes && e >= '0' && e <= '3' && k + 2 < token.size() && isOctal(token[k + 1]) &&
                isOctal(token[k + 2])) {
                out += static_cast<char>((e - '0') * 64 + (token[k + 1] - '0') * 8 + (token[k + 2] - '0'));
                k += 2;
                continue;
            }
            char meant = e;
            for (const auto& [written, value] : d.escapes)
                if (written == e)
                    meant = value;
            out += meant;
        } else if (c == q) {
            if (!(d.doubledQuote && k + 1 < token.size() && token[k + 1] == q))
                break;
            out += q;
            ++k;
        } else {
            out += c;
        }
    }
    return out;
}

std::string withoutSeparators(const std::string& text, const Dialect& d)
{
    if (!d.dollarIgnored)
        return text;
    std::string s;
    for (char c : text)
        if (!(c == '$' && !s.empty()))
            s += c;
    return s;
}

std::string nameKey(const std::string& name, const Dialect& d)
{
    std::string key = d.caseSensitiveNames ? withoutSeparators(name, d) : upper(withoutSeparators(name, d));
    if (d.significantLength != 0 && key.size() > d.significantLength)
        key.resize(d.significantLength);
    return key;
}

bool isWordOperator(const std::string& upperWord, const Dialect& d)
{
    for (const OperatorLevel& level : d.levels) {
        for (const OperatorSpelling& s : level.binary)
            if (s.spelling == upperWord && std::isalpha(static_cast<unsigned char>(s.spelling[0])))
                return true;
        for (const OperatorSpelling& s : level.prefix)
            if (s.spelling == upperWord && std::isalpha(static_cast<unsigned char>(s.spelling[0])))
                return true;
    }
    return false;
}

bool isLocation(const Token& t, const Dialect& d)
{
    return t.kind == TokKind::Punct && t.text.size() == 1 && d.locationSymbols.find(t.text[0]) != std::string::npos;
}

bool endsValue(const Token& t, const Dialect& d)
{
    return t.kind == TokKind::Number || t.kind == TokKind::String || t.text == ")" ||
           (t.kind == TokKind::Name && !isWordOperator(upper(t.text), d)) || isLocation(t, d);
}

}  // namespace port
