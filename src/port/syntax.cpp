/*
 * Takes lines of 8080 assembler source apart and writes their expressions again in zavro's syntax.
 * A line is cut by tokenize without losing a character, and splitFields sorts the tokens into
 * label, operation, operands and comment. From operand tokens parseExpression builds a tree, which
 * evaluate reduces to a 16-bit value when every part is known and printZavro turns into text. The
 * dialect is passed along wherever the reading rules differ, and no changing state is shared
 * between calls. Failure comes back as an empty result, mostly with a reason in words.
 */
#include "port/syntax.h"

#include <cctype>
#include <cstdio>

#include "expr/literals.h"

namespace port {

const char* dialectName(Dialect d)
{
    switch (d) {
    case Dialect::Asm80: return "asm80";
    case Dialect::Cpm: return "cpm";
    case Dialect::M80: return "m80";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

std::string upper(std::string s)
{
    // The cast to unsigned char matters: toupper is undefined for negative values, which bytes
    // above 7FH can be where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

namespace {

bool isAlpha(unsigned char c) { return std::isalpha(c) != 0; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A digit never starts a name, which is how tokenize tells names from numbers. A leading $ is
// decided in tokenize, as it needs the next character too.
bool nameStart(unsigned char c, Dialect d)
{
    return isAlpha(c) || c == '?' || c == '@' || c == '_' || (d == Dialect::M80 && c == '.');
}

// A $ may stand inside a name in every dialect; whether it counts when names are compared is
// settled by nameKey.
bool nameChar(unsigned char c, Dialect d)
{
    return isAlpha(c) || isDigit(c) || c == '?' || c == '@' || c == '_' || c == '$' ||
           (d == Dialect::M80 && c == '.');
}

}  // namespace

// Joining the texts of the tokens gives the line back exactly, blanks and comment included, so
// callers can rebuild the parts they do not change. The flag `unterminated` may be null; otherwise
// it is reset on each call.
std::vector<Token> tokenize(const std::string& line, Dialect d, bool* unterminated)
{
    std::vector<Token> out;
    if (unterminated != nullptr)
        *unterminated = false;
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(line[i]);
        // Control characters and DEL count as blanks, so a carriage return left at the end of a
        // line does no harm.
        if (c <= ' ' || c == 0x7F) {
            size_t j = i;
            while (j < n && (static_cast<unsigned char>(line[j]) <= ' ' || line[j] == 0x7F))
                ++j;
            out.push_back({TokKind::Space, line.substr(i, j - i)});
            i = j;
        } else if (c == ';') {
            out.push_back({TokKind::Comment, line.substr(i)});
            break;
        } else if (c == '\'' || (c == '"' && d == Dialect::M80)) {
            size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line[j] == static_cast<char>(c)) {
                    // A doubled quote stands for one quote inside the string and does not close
                    // it: 'it''s' stays a single token, with its quotes kept for stringChars to
                    // remove.
                    if (j + 1 < n && line[j + 1] == static_cast<char>(c)) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                if (unterminated != nullptr)
                    *unterminated = true;
                // An open string takes the rest of the line, a semicolon included, so no comment
                // token can follow it.
                out.push_back({TokKind::String, line.substr(i)});
                break;
            }
            out.push_back({TokKind::String, line.substr(i, j + 1 - i)});
            i = j + 1;
        } else if (nameStart(c, d) ||
                   (c == '$' && d == Dialect::M80 && i + 1 < n &&
                    nameStart(static_cast<unsigned char>(line[i + 1]), d))) {
            // In M80, $ directly before a name character belongs to the name. In $-BUF the $ is
            // followed by a minus, so it falls through to Punct and later means the location
            // counter.
            size_t j = i + 1;
            while (j < n && nameChar(static_cast<unsigned char>(line[j]), d))
                ++j;
            out.push_back({TokKind::Name, line.substr(i, j - i)});
            i = j;
        } else if (isDigit(c)) {
            // Letters are taken along with the digits, so 0FFH is one token. Whether the digits
            // fit the base is left to parseNumber.
            size_t j = i + 1;
            while (j < n && (std::isalnum(static_cast<unsigned char>(line[j])) ||
                             (d == Dialect::Cpm && line[j] == '$')))
                ++j;
            out.push_back({TokKind::Number, line.substr(i, j - i)});
            i = j;
        } else {
            if (i + 1 < n) {
                // The two-character operators are tried first; otherwise <= would come out as <
                // and = and the parser would see two operators.
                const std::string two = line.substr(i, 2);
                if (two == "<=" || two == ">=" || two == "<>") {
                    out.push_back({TokKind::Punct, two});
                    i += 2;
                    continue;
                }
            }
            out.push_back({TokKind::Punct, std::string(1, static_cast<char>(c))});
            ++i;
        }
    }
    return out;
}

// Gives the characters between the quotes, with each doubled quote reduced to one. The first
// character of the token says which quote is in use.
std::string stringChars(const std::string& token)
{
    if (token.empty())
        return {};
    const char q = token[0];
    std::string inner = token.substr(1);
    if (!inner.empty() && inner.back() == q) {
        // Closed unless the last quote is the second of a doubled pair
        // belonging to an unterminated string; tokenize only gives closed
        // strings ending in a single quote, so drop it.
        size_t run = 0;
        // An odd run of quotes at the end holds the closing one, an even run is made of pairs
        // only. For '''' the inner text is three quotes: one is dropped, and the remaining pair
        // becomes a single quote. For an unterminated 'a'' the run is two, so nothing is dropped
        // and the result is a'.
        for (size_t k = inner.size(); k > 0 && inner[k - 1] == q; --k)
            ++run;
        if (run % 2 == 1)
            inner.pop_back();
    }
    std::string out;
    for (size_t k = 0; k < inner.size(); ++k) {
        out += inner[k];
        if (inner[k] == q && k + 1 < inner.size() && inner[k + 1] == q)
            ++k;
    }
    return out;
}

// The form under which two spellings count as the same name. Case is ignored in all dialects; in
// Cpm a $ after the first character is dropped as well, so buf$end and BUFEND are one name there
// and two elsewhere.
std::string nameKey(const std::string& name, Dialect d)
{
    std::string key;
    for (char c : name) {
        if (c == '$' && d == Dialect::Cpm && !key.empty())
            continue;
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return key;
}

// Expects the word in upper case. The parser uses this to refuse an operator where a value
// belongs, so these words cannot be read as names in expressions.
bool isWordOperator(const std::string& u)
{
    static const char* const words[] = {"OR", "XOR", "AND", "NOT", "EQ", "NE", "LT", "LE", "GT",
                                        "GE", "MOD", "SHL", "SHR", "HIGH", "LOW", "NUL"};
    for (const char* w : words)
        if (u == w)
            return true;
    return false;
}

// Expects the word in upper case. The test also guides splitFields: a mnemonic in column 1 is not
// taken for a label unless a colon or a word such as EQU follows.
bool isMnemonic(const std::string& u)
{
    static const char* const mnemonics[] = {
        "MOV", "MVI", "LXI", "LDA", "STA", "LHLD", "SHLD", "LDAX", "STAX", "XCHG", "ADD", "ADI", "ADC", "ACI",
        "SUB", "SUI", "SBB", "SBI", "INR", "DCR", "INX", "DCX", "DAD", "DAA", "ANA", "ANI", "ORA", "ORI", "XRA",
        "XRI", "CMP", "CPI", "RLC", "RRC", "RAL", "RAR", "CMA", "CMC", "STC", "JMP", "JNZ", "JZ", "JNC", "JC",
        "JPO", "JPE", "JP", "JM", "CALL", "CNZ", "CZ", "CNC", "CC", "CPO", "CPE", "CP", "CM", "RET", "RNZ", "RZ",
        "RNC", "RC", "RPO", "RPE", "RP", "RM", "RST", "PCHL", "PUSH", "POP", "XTHL", "SPHL", "IN", "OUT", "EI",
        "DI", "HLT", "NOP", "RIM", "SIM"};
    for (const char* m : mnemonics)
        if (u == m)
            return true;
    return false;
}

namespace {

// Directives of the source dialects that may stand in column 1 without
// being a label.
bool isOperationWord(const std::string& upperWord)
{
    static const char* const words[] = {
        "ORG", "EQU", "SET", "DB", "DW", "DS", "END", "IF", "ELSE", "ENDIF", "MACRO", "ENDM", "TITLE", "PAGE",
        "DEFB", "DEFW", "DEFS", "DEFM", "DEFL", "ASEG", "CSEG", "DSEG", "REPT", "IRP", "IRPC", "LOCAL", "EXITM",
        "MACLIB", "INCLUDE", "NAME", "PUBLIC", "EXTRN", "EXTERNAL", "ENTRY", "SUBTTL", "EJECT", "LIST", "NOLIST"};
    if (isMnemonic(upperWord))
        return true;
    for (const char* w : words)
        if (upperWord == w)
            return true;
    return false;
}

// Words that give a value or a body to the name before them, so that name is a label even when it
// is indented or has no colon.
bool isLabelWord(const std::string& upperWord)
{
    return upperWord == "EQU" || upperWord == "SET" || upperWord == "DEFL" || upperWord == "MACRO" ||
           upperWord == "=" || upperWord == "ASET" || upperWord == "ASSIGN";
}

}  // namespace

// Every token lands in exactly one field, blanks and colons too, so indent, label, afterLabel, op,
// gap, operands and comment put together give the line again. A line that starts with neither a
// name nor punctuation goes to the operands with an empty op.
Fields splitFields(const std::string& line, Dialect d, bool* unterminated)
{
    Fields f;
    std::vector<Token> t = tokenize(line, d, unterminated);
    // The comment, if there is one, is the last token, because tokenize stops there. Taking it off
    // first keeps it out of the operands.
    if (!t.empty() && t.back().kind == TokKind::Comment) {
        f.comment = t.back().text;
        t.pop_back();
    }
    size_t i = 0;
    if (i < t.size() && t[i].kind == TokKind::Space)
        f.indent = t[i++].text;
    // Only looks ahead; the position i stays where it is until the name is known to be a label.
    auto nextSolid = [&](size_t k) {
        while (k < t.size() && t[k].kind == TokKind::Space)
            ++k;
        return k;
    };
    if (i < t.size() && t[i].kind == TokKind::Name) {
        const size_t k = nextSolid(i + 1);
        const bool colonNext = k < t.size() && t[k].text == ":";
        bool isLabel = colonNext;
        if (!isLabel && k < t.size()) {
            // A string or a number gives an empty word here, which matches no label word.
            const std::string w = t[k].kind == TokKind::Name || t[k].kind == TokKind::Punct ? upper(t[k].text) : "";
            if (isLabelWord(w))
                isLabel = true;
        }
        // In column 1 a name is a label unless it is a mnemonic, or a
        // directive not followed by an operation (LIST DB 1 is the label
        // LIST; JMP LIST is a jump).
        // (The M80 dialect writes a label with its colon, the names of EQU,
        // SET and MACRO lines aside.)
        if (!isLabel && f.indent.empty() && d != Dialect::M80) {
            const std::string w = upper(t[i].text);
            const bool nextIsOperation = k < t.size() && t[k].kind == TokKind::Name &&
                                         isOperationWord(upper(t[k].text));
            if (!isOperationWord(w) || (!isMnemonic(w) && nextIsOperation))
                isLabel = true;
        }
        if (isLabel) {
            f.label = t[i].text;
            ++i;
            // Takes all colons and blanks after the label, so a double colon is kept as written in
            // afterLabel.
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
        // "." followed by a word is one directive (.8080, .Z80, .LIST).
        if (f.op == "." && i < t.size() && (t[i].kind == TokKind::Name || t[i].kind == TokKind::Number))
            f.op += t[i++].text;
        while (i < t.size() && t[i].kind == TokKind::Space)
            f.gap += t[i++].text;
    }
    for (; i < t.size(); ++i)
        f.operands.push_back(t[i]);
    return f;
}

// Gives the value modulo 65536, or nothing when the word does not start with a digit or has a
// digit too large for its base.
std::optional<uint32_t> parseNumber(const std::string& word, Dialect d)
{
    std::string w;
    for (char c : word)
        if (!(c == '$' && d == Dialect::Cpm))
            w += c;
    if (w.empty() || !isDigit(static_cast<unsigned char>(w[0])))
        return std::nullopt;
    unsigned base = 10;
    // Only the last character decides the base, which settles letters that are both digit and
    // suffix: 10D is decimal 10, while in 10DH the H makes the D a digit, giving 1*256 + 0*16 + 13
    // = 269.
    const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(w.back())));
    if (last == 'H') base = 16;
    else if (last == 'B') base = 2;
    else if (last == 'O' || last == 'Q') base = 8;
    else if (last == 'D') base = 10;
    if (!isDigit(static_cast<unsigned char>(w.back())))
        w.pop_back();
    if (w.empty())
        return std::nullopt;
    uint32_t v = 0;
    for (char c : w) {
        const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
        unsigned digit;
        if (isDigit(u)) digit = u - '0';
        else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
        else return std::nullopt;
        if (digit >= base)
            return std::nullopt;
        // Cutting to 16 bits at each step gives the same result as cutting at the end and keeps v
        // from overflowing on long numbers: 65537 becomes 1.
        v = (v * base + digit) & 0xFFFF;
    }
    return v;
}

// ---------------------------------------------------------------------------
// Parser

namespace {

// Recursive descent over the tokens, one method per precedence level. From loosest to tightest: OR
// and XOR, AND, NOT, comparisons, plus and minus, the multiplying operators and shifts, then unary
// operators and values. A null node means failure and is passed straight up, with the reason left
// in `error`. The position i only moves forward, so no method can take back a token it has
// consumed. The token vector is held by reference and must outlive the parser.
struct Parser {
    const std::vector<Token>& t;
    size_t i;
    Dialect d;
    std::string error;
    int depth = 0;

    void skip()
    {
        while (i < t.size() && t[i].kind == TokKind::Space)
            ++i;
    }
    // Moves past blanks before looking, so i then stands on the returned token itself. The parse
    // methods rely on that: a plain ++i after peek or word consumes exactly what was seen. Null
    // means the end of the tokens.
    const Token* peek()
    {
        skip();
        return i < t.size() ? &t[i] : nullptr;
    }
    // Gives an empty string at the end and for numbers and strings, so a quoted 'OR' is never
    // mistaken for the operator.
    std::string word()
    {
        const Token* k = peek();
        if (k == nullptr)
            return {};
        if (k->kind == TokKind::Name || k->kind == TokKind::Punct)
            return upper(k->text);
        return {};
    }
    static std::unique_ptr<Expr> node(Op op, std::unique_ptr<Expr> a = nullptr, std::unique_ptr<Expr> b = nullptr)
    {
        auto e = std::make_unique<Expr>();
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        return e;
    }
    // The first reason is kept, as it is the one closest to the actual mistake; callers further up
    // only pass the null on.
    std::unique_ptr<Expr> fail(const std::string& why)
    {
        if (error.empty())
            error = why;
        return nullptr;
    }

    // A left-associative chain of one precedence level: operands read by
    // `operand`, joined by the operators that `binary` recognises.
    std::unique_ptr<Expr> chain(std::unique_ptr<Expr> (Parser::*operand)(),
                                bool (Parser::*binary)(const std::string&, Op&))
    {
        auto l = (this->*operand)();
        Op op;
        // Each turn makes the tree so far the left operand of the next operator, so 64/8/2 is
        // (64/8)/2 = 4 and not 64/(8/2) = 16. The operator test must not consume anything, as a
        // word it refuses belongs to an outer level.
        while (l && (this->*binary)(word(), op)) {
            ++i;
            auto r = (this->*operand)();
            if (!r) return nullptr;
            l = node(op, std::move(l), std::move(r));
        }
        return l;
    }

    bool orOp(const std::string& w, Op& op)
    {
        if (w == "OR") op = Op::Or;
        else if (w == "XOR") op = Op::Xor;
        else return false;
        return true;
    }
    std::unique_ptr<Expr> parseOr() { return chain(&Parser::parseAnd, &Parser::orOp); }
    bool andOp(const std::string& w, Op& op)
    {
        if (w != "AND") return false;
        op = Op::And;
        return true;
    }
    std::unique_ptr<Expr> parseAnd() { return chain(&Parser::parseNot, &Parser::andOp); }
    // NOT sits below the comparisons, so NOT A EQ B negates the result of the comparison. It calls
    // itself to allow NOT NOT A.
    std::unique_ptr<Expr> parseNot()
    {
        if (word() == "NOT") {
            ++i;
            // The depth limit covers each place where the parser recurses on input: NOT, signs,
            // HIGH, LOW and brackets. Without it, a line with thousands of open brackets could
            // exhaust the stack.
            if (++depth > 200) return fail("expression nested too deeply");
            auto a = parseNot();
            --depth;
            return a ? node(Op::Not, std::move(a)) : nullptr;
        }
        return parseRel();
    }
    // The signs =, <> and the like are comparisons only in Cpm. In the other dialects they end the
    // expression, and the caller finds them at `next`.
    bool relOp(const std::string& w, Op& op)
    {
        if (w == "EQ") op = Op::Eq;
        else if (w == "NE") op = Op::Ne;
        else if (w == "LT") op = Op::Lt;
        else if (w == "LE") op = Op::Le;
        else if (w == "GT") op = Op::Gt;
        else if (w == "GE") op = Op::Ge;
        else if (d != Dialect::Cpm) return false;
        else if (w == "=") op = Op::Eq;
        else if (w == "<>") op = Op::Ne;
        else if (w == "<") op = Op::Lt;
        else if (w == "<=") op = Op::Le;
        else if (w == ">") op = Op::Gt;
        else if (w == ">=") op = Op::Ge;
        else return false;
        return true;
    }
    std::unique_ptr<Expr> parseRel() { return chain(&Parser::parseAdd, &Parser::relOp); }
    // A sign at the start of a sum applies to the whole product after it: -5 MOD 3 is -(5 MOD 3) =
    // 0FFFEH. Had the sign bound tighter, 0FFFBH MOD 3 would give 2.
    std::unique_ptr<Expr> parseSigned()
    {
        const std::string w = word();
        if (w == "-" || w == "+") {
            ++i;
            if (++depth > 200) return fail("expression nested too deeply");
            auto a = parseSigned();
            --depth;
            return a ? node(w == "-" ? Op::Neg : Op::Pos, std::move(a)) : nullptr;
        }
        return parseMul();
    }
    std::unique_ptr<Expr> parseAdd()
    {
        auto l = parseSigned();
        while (l) {
            const std::string w = word();
            if (w != "+" && w != "-")
                break;
            ++i;
            // Later terms are read by parseMul, not parseSigned; a sign right after the operator,
            // as in 1 - -2, is then taken by parseUnary.
            auto r = parseMul();
            if (!r) return nullptr;
            l = node(w == "+" ? Op::Add : Op::Sub, std::move(l), std::move(r));
        }
        return l;
    }
    // The shifts share this level with multiplication, so A SHL 2+B is (A SHL 2)+B. Zavro ranks
    // them lower, which print makes up for with brackets.
    bool mulOp(const std::string& w, Op& op)
    {
        if (w == "*") op = Op::Mul;
        else if (w == "/") op = Op::Div;
        else if (w == "MOD") op = Op::Mod;
        else if (w == "SHL") op = Op::Shl;
        else if (w == "SHR") op = Op::Shr;
        else return false;
        return true;
    }
    std::unique_ptr<Expr> parseMul() { return chain(&Parser::parseUnary, &Parser::mulOp); }
    std::unique_ptr<Expr> parseUnary()
    {
        const std::string w = word();
        // HIGH and LOW take only the next unary operand: HIGH 1234H+1 is 12H+1 = 13H, not the high
        // byte of the sum.
        if (w == "HIGH" || w == "LOW" || w == "-" || w == "+") {
            ++i;
            if (++depth > 200) return fail("expression nested too deeply");
            auto a = parseUnary();
            --depth;
            Op op = w == "HIGH" ? Op::High : w == "LOW" ? Op::Low : w == "-" ? Op::Neg : Op::Pos;
            return a ? node(op, std::move(a)) : nullptr;
        }
        if (w == "NUL") {
            ++i;
            auto e = node(Op::Nul);
            // NUL asks whether anything at all follows it, so the remaining tokens are swallowed
            // unparsed, whatever they are; the answer has to be taken before i jumps to the end.
            e->nulEmpty = peek() == nullptr;
            i = t.size();
            return e;
        }
        return parsePrimary();
    }
    std::unique_ptr<Expr> parsePrimary()
    {
        const Token* k = peek();
        // A comma counts as a missing value too, so an empty item in an operand list gets this
        // message instead of one about an unexpected character.
        if (k == nullptr || k->text == ",")
            return fail("a value is missing");
        if (k->text == "(") {
            ++i;
            if (++depth > 200) return fail("expression nested too deeply");
            auto e = parseOr();
            --depth;
            if (!e) return nullptr;
            const Token* c = peek();
            if (c == nullptr || c->text != ")")
                return fail("unmatched bracket");
            ++i;
            return e;
        }
        auto e = std::make_unique<Expr>();
        if (k->kind == TokKind::Number) {
            auto v = parseNumber(k->text, d);
            if (!v)
                return fail("'" + k->text + "' is not a number");
            e->op = Op::Num;
            e->value = *v;
            // The spelling is kept beside the value so that the converted source can show the
            // number as it was written, not in another base.
            e->text = k->text;
        } else if (k->kind == TokKind::String) {
            e->op = Op::Str;
            e->text = stringChars(k->text);
        } else if (k->kind == TokKind::Name) {
            if (isWordOperator(upper(k->text)))
                return fail("operator " + k->text + " where a value is expected");
            e->op = Op::Name;
            e->text = k->text;
        } else if (k->text == "$") {
            e->op = Op::Loc;
        } else {
            return fail("'" + k->text + "' where a value is expected");
        }
        // All single-token values share this step; the bracket case has already returned with its
        // own tokens consumed.
        ++i;
        return e;
    }
};

}  // namespace

// Parses one expression from `start` and stops at the first token that cannot continue it. Success
// does not mean that all tokens were used: the caller must look at `next`, which points past any
// blanks, for a comma or leftover text.
ParseResult parseExpression(const std::vector<Token>& tokens, size_t start, Dialect d)
{
    Parser p{tokens, start, d, {}};
    ParseResult r;
    r.expr = p.parseOr();
    p.skip();
    r.next = p.i;
    r.error = p.error;
    // Makes sure that a null tree always comes with a reason.
    if (!r.expr && r.error.empty())
        r.error = "not an expression";
    return r;
}

// Gives nothing as soon as one operand is unknown, even where the other would decide the result,
// as in 0 AND X. Results are cut to 16 bits, so 2-3 is 0FFFFH.
std::optional<uint16_t> evaluate(const Expr& e, const NameLookup& lookup)
{
    auto sub = [&](const std::unique_ptr<Expr>& x) { return evaluate(*x, lookup); };
    switch (e.op) {
    case Op::Num: return static_cast<uint16_t>(e.value);
    case Op::Name: return lookup(e.text);
    // The location counter is not known here, so any expression that contains $ stays without a
    // value.
    case Op::Loc: return std::nullopt;
    case Op::Str:
        if (e.text.empty()) return std::nullopt;
        if (e.text.size() == 1) return static_cast<uint16_t>(static_cast<unsigned char>(e.text[0]));
        // Two characters make a word with the first in the high byte: 'AB' is 4142H. zavroString
        // writes the same order, so the value and the printed text agree.
        if (e.text.size() == 2)
            return static_cast<uint16_t>((static_cast<unsigned char>(e.text[0]) << 8) |
                                         static_cast<unsigned char>(e.text[1]));
        return std::nullopt;
    case Op::Nul: return static_cast<uint16_t>(e.nulEmpty ? 0xFFFF : 0);
    default: break;
    }
    auto a = sub(e.a);
    // From here on the node has at least one operand; the leaves, whose child pointers are null,
    // have all returned above.
    if (!a) return std::nullopt;
    switch (e.op) {
    case Op::Neg: return static_cast<uint16_t>(-*a);
    case Op::Pos: return a;
    case Op::Not: return static_cast<uint16_t>(~*a);
    case Op::High: return static_cast<uint16_t>(*a >> 8);
    case Op::Low: return static_cast<uint16_t>(*a & 0xFF);
    default: break;
    }
    auto b = sub(e.b);
    if (!b) return std::nullopt;
    const uint16_t x = *a, y = *b;
    // True is all ones, as the source dialects have it, so NOT of a comparison is again a proper
    // truth value. Both operands are unsigned, which makes -1 LT 0 false: it compares 0FFFFH with
    // 0.
    auto truth = [](bool v) { return static_cast<uint16_t>(v ? 0xFFFF : 0); };
    switch (e.op) {
    case Op::Mul: return static_cast<uint16_t>(x * y);
    // Division by zero has no value, and neither has MOD by zero below; both give nothing rather
    // than trap while converting.
    case Op::Div: if (y == 0) return std::nullopt; return static_cast<uint16_t>(x / y);
    case Op::Mod: if (y == 0) return std::nullopt; return static_cast<uint16_t>(x % y);
    // Counts of 16 and more are handled apart because C++ leaves a shift by the full width of the
    // type undefined; every bit has left the word by then.
    case Op::Shl: return static_cast<uint16_t>(y >= 16 ? 0 : x << y);
    case Op::Shr: return static_cast<uint16_t>(y >= 16 ? 0 : x >> y);
    case Op::Add: return static_cast<uint16_t>(x + y);
    case Op::Sub: return static_cast<uint16_t>(x - y);
    case Op::Eq: return truth(x == y);
    case Op::Ne: return truth(x != y);
    case Op::Lt: return truth(x < y);
    case Op::Le: return truth(x <= y);
    case Op::Gt: return truth(x > y);
    case Op::Ge: return truth(x >= y);
    case Op::And: return static_cast<uint16_t>(x & y);
    case Op::Or: return static_cast<uint16_t>(x | y);
    case Op::Xor: return static_cast<uint16_t>(x ^ y);
    default: return std::nullopt;
    }
}

// A leaf has null children, so both calls are guarded, and the search ends at the first $ found.
bool usesLocation(const Expr& e)
{
    if (e.op == Op::Loc)
        return true;
    return (e.a && usesLocation(*e.a)) || (e.b && usesLocation(*e.b));
}

// Printable characters become a quoted literal, with escapes for blank, quote and backslash. All
// others are written in hex, as in 00DH for a carriage return; the leading 0 keeps a value such as
// 0FFH from starting with a letter.
std::string zavroChar(unsigned char c)
{
    if (c == ' ') return "'\\s'";
    if (c == '\'') return "'\\''";
    if (c == '\\') return "'\\\\'";
    if (c > ' ' && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%02XH", c);
    return buf;
}

// Covers strings used as a number, where only one or two characters make sense. `why` is set only
// when nothing is returned.
std::optional<std::string> zavroString(const std::string& chars, std::string& why)
{
    if (chars.empty()) {
        why = "an empty string used as a value";
        return std::nullopt;
    }
    if (chars.size() == 1)
        return zavroChar(static_cast<unsigned char>(chars[0]));
    if (chars.size() > 2) {
        why = "a string of more than two characters used as a value";
        return std::nullopt;
    }
    // Written as one hex word, first character high: 'AB' gives 04142H.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%02X%02XH", static_cast<unsigned char>(chars[0]),
                  static_cast<unsigned char>(chars[1]));
    return buf;
}

// Keeps the spelling of the source where it can, so 1010B stays binary. The $ separators of Cpm
// are dropped.
std::string zavroNumber(const std::string& text, uint32_t value, Dialect d)
{
    std::string t;
    for (char c : text)
        if (!(c == '$' && d == Dialect::Cpm))
            t += c;
    // An octal number may end in Q in the source; it gets the suffix O in the same case, so 17Q
    // becomes 17O.
    if (!t.empty() && (t.back() == 'Q' || t.back() == 'q'))
        t.back() = t.back() == 'Q' ? 'O' : 'o';
    // A spelling that reaches the length limit is replaced by the value in hex, with a leading 0
    // so that the text starts with a digit: 255 would come out as 0FFH.
    if (!t.empty() && t.size() < static_cast<size_t>(MAX_NUMBER_CHARS))
        return t;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0%XH", value & 0xFFFF);
    return buf;
}

namespace {

// Levels for things that are not binary operators. Both lie above every level in zavroLevel, so a
// name, a number or a unary expression gets no brackets as an operand of a binary operator.
constexpr int ATOM = 100;
constexpr int UNARY = 50;

// How tightly zavro binds each binary operator; a higher number binds tighter. The order differs
// from the one the parser uses, above all for shifts, and print compares these levels to decide
// where brackets are needed.
int zavroLevel(Op op)
{
    switch (op) {
    case Op::Or: return 4;
    case Op::Xor: return 5;
    case Op::And: return 6;
    case Op::Eq: case Op::Ne: return 7;
    case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: return 8;
    case Op::Shl: case Op::Shr: return 9;
    case Op::Add: case Op::Sub: return 10;
    case Op::Mul: case Op::Div: case Op::Mod: return 11;
    default: return ATOM;
    }
}

const char* zavroSpelling(Op op)
{
    switch (op) {
    case Op::Or: return "|";
    case Op::Xor: return "^";
    case Op::And: return "&";
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
    case Op::Shl: return "<<";
    case Op::Shr: return ">>";
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    default: return "?";
    }
}

bool isComparison(Op op)
{
    return op == Op::Eq || op == Op::Ne || op == Op::Lt || op == Op::Le || op == Op::Gt || op == Op::Ge;
}

// A piece of output with the level of its outermost operator, so that the enclosing operator can
// tell whether to bracket it.
struct Printed {
    std::string text;
    int level;
};

// Works from the leaves up and brackets only where zavro would otherwise group differently.
// `truth` says that only zero or non-zero matters to the user of the result; it is passed on as
// false to all operands, since their exact value enters the calculation.
std::optional<Printed> print(const Expr& e, const std::function<std::string(const std::string&)>& name, bool truth,
                             std::string* why)
{
    auto fail = [&](const std::string& w) -> std::optional<Printed> {
        // Keeps the first reason, so the caller has to hand in an empty string or null.
        if (why != nullptr && why->empty())
            *why = w;
        return std::nullopt;
    };
    switch (e.op) {
    // Passing Cpm removes any $ from the number. That suits all dialects, because tokenize lets a
    // $ into a number only for Cpm.
    case Op::Num: return Printed{zavroNumber(e.text, e.value, Dialect::Cpm), ATOM};
    case Op::Name: return Printed{name(e.text), ATOM};
    case Op::Loc: return Printed{"$", ATOM};
    case Op::Str: {
        std::string w;
        auto text = zavroString(e.text, w);
        if (!text) return fail(w);
        return Printed{*text, ATOM};
    }
    case Op::Nul: return fail("NUL outside a macro argument test");
    default: break;
    }
    // A plus sign changes nothing and is left out; the operand brings its own level, so brackets
    // still come out right.
    if (e.op == Op::Pos)
        return print(*e.a, name, false, why);
    if (e.op == Op::Neg || e.op == Op::Not || e.op == Op::High || e.op == Op::Low) {
        auto a = print(*e.a, name, false, why);
        if (!a) return std::nullopt;
        std::string inner = a->level < UNARY ? "(" + a->text + ")" : a->text;
        const char* prefix = e.op == Op::Neg ? "-" : e.op == Op::Not ? "NOT " : e.op == Op::High ? "HIGH " : "LOW ";
        // A blank keeps two minus signs apart, so that a double negation prints as - -5 and not as
        // --5.
        if (e.op == Op::Neg && !inner.empty() && inner[0] == '-')
            inner = " " + inner;
        return Printed{prefix + inner, UNARY};
    }
    const int level = zavroLevel(e.op);
    auto a = print(*e.a, name, false, why);
    auto b = print(*e.b, name, false, why);
    if (!a || !b) return std::nullopt;
    // On the left, equal levels need no brackets because the operators group from the left. A SHL
    // 2+B has a shift of level 9 under a plus of level 10 and becomes (A<<2)+B.
    std::string l = a->level < level ? "(" + a->text + ")" : a->text;
    // On the right, an equal level needs brackets too: A-(B-C) printed without them would mean
    // (A-B)-C.
    std::string r = b->level <= level ? "(" + b->text + ")" : b->text;
    std::string text = l + zavroSpelling(e.op) + r;
    if (isComparison(e.op) && !truth)
        return Printed{"-(" + text + ")", UNARY};  // the source's true is 0FFFFH
    return Printed{text, level};
}

}  // namespace

// The function `name` maps each source name to the one to print. Pass `truth` as true only where
// the result is merely tested, as in a condition: an outermost comparison then stays plain, as
// A==B, instead of becoming -(A==B). Nothing is returned when any part has no zavro form.
std::optional<std::string> printZavro(const Expr& e, const std::function<std::string(const std::string&)>& name,
                                      bool truth, std::string* why)
{
    auto p = print(e, name, truth, why);
    if (!p) return std::nullopt;
    return p->text;
}

}  // namespace port
