#include "port/converter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "support/platform.h"

namespace port {

const char* const refusedMarker = ";NOT CONVERTED: ";

namespace {

// Bounds of one conversion: statements produced by expansion (the lines
// of the source files themselves are not counted), the length of
// a line made by macro arguments, macro and include nesting.  A source beyond them is refused, never looped on.
constexpr long WORK_LIMIT = 30'000;
constexpr size_t LINE_LIMIT = 4000;
// The longest line that zavro reads as one (it reads 199 characters at a
// time, the line end included), with room to spare.
constexpr size_t LINE_FIT = 190;
constexpr int NESTING_LIMIT = 64;
constexpr int INCLUDE_LIMIT = 16;
constexpr size_t INCLUDED_FILES_LIMIT = 256;  // included files read in one conversion

// A listing switch of the CP/M macro assembler in column 1: "$-MACRO",
// "$+PRINT", "$*MACRO", "$-1".
bool isMacListingControl(const std::string& line)
{
    return line.size() > 2 && line[0] == '$' && (line[1] == '+' || line[1] == '-' || line[1] == '*') &&
           std::isalnum(static_cast<unsigned char>(line[2])) != 0;
}

// Register operands before the expression (or alone) of each mnemonic.
int registerOperands(const std::string& u)
{
    if (u == "MOV") return 2;
    static const char* const one[] = {"MVI", "LXI", "PUSH", "POP", "INR", "DCR", "INX", "DCX", "DAD", "LDAX",
                                      "STAX", "ADD", "ADC", "SUB", "SBB", "ANA", "XRA", "ORA", "CMP"};
    for (const char* m : one)
        if (u == m)
            return 1;
    return 0;
}

bool hasExpression(const std::string& u)
{
    static const char* const none[] = {"XCHG", "DAA", "RLC", "RRC", "RAL", "RAR", "CMA", "CMC", "STC", "RET",
                                       "RNZ", "RZ", "RNC", "RC", "RPO", "RPE", "RP", "RM", "PCHL", "XTHL",
                                       "SPHL", "EI", "DI", "HLT", "NOP", "RIM", "SIM"};
    if (registerOperands(u) > 0)
        return u == "MVI" || u == "LXI";
    for (const char* m : none)
        if (u == m)
            return false;
    return true;
}

bool isRegister(const std::string& u)
{
    return u == "A" || u == "B" || u == "C" || u == "D" || u == "E" || u == "H" || u == "L" || u == "M" ||
           u == "SP" || u == "PSW";
}

bool isAllLower(const std::string& s)
{
    bool letter = false;
    for (char c : s) {
        if (std::isupper(static_cast<unsigned char>(c)))
            return false;
        if (std::islower(static_cast<unsigned char>(c)))
            letter = true;
    }
    return letter;
}

std::string inCaseOf(const std::string& word, const std::string& model)
{
    return isAllLower(model) ? lower(word) : upper(word);
}

std::string trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

std::string joinTokens(const std::vector<Token>& t, size_t from = 0, size_t to = std::string::npos)
{
    std::string s;
    for (size_t i = from; i < t.size() && i < to; ++i)
        s += t[i].text;
    return s;
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, platform::fileNameStart(path));
}

std::string baseName(const std::string& path)
{
    return path.substr(platform::fileNameStart(path));
}

// Lines of a file: CR dropped, a Ctrl-Z ends the text.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    bool any = false;
    for (char c : text) {
        if (c == 0x1A)
            break;
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
            any = false;
            continue;
        }
        if (c == '\r' || c == '\0')
            continue;
        cur += c;
        any = true;
    }
    if (any)
        lines.push_back(cur);
    return lines;
}

// Macro call arguments: commas outside quotes and angle brackets separate
// them; an argument in angle brackets loses them.
std::optional<std::vector<std::string>> splitArguments(const std::string& text, Dialect d)
{
    std::vector<std::string> args;
    std::string cur;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            cur += c;
            if (c == quote) {
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    cur += text[++i];
                    continue;
                }
                quote = 0;
            }
        } else if (c == '\'' || (c == '"' && d == Dialect::M80)) {
            quote = c;
            cur += c;
        } else if (c == '<') {
            if (depth > 0)
                cur += c;
            ++depth;
        } else if (c == '>' && depth > 0) {
            --depth;
            if (depth > 0)
                cur += c;
        } else if (c == ',' && depth == 0) {
            args.push_back(trim(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (quote != 0 || depth != 0)
        return std::nullopt;
    if (!trim(cur).empty() || !args.empty())
        args.push_back(trim(cur));
    return args;
}

enum class Kind { Convert, Verbatim, Refused };

struct Stmt {
    Kind kind;
    std::string text;
    int file;
    int line;
    Fields fields;  // of a statement to convert
};

struct SrcLine {
    std::string text;
    int file;
    int line;
};

enum class Flow { Normal, Exit, Abort };

struct Cond {
    bool known = false;
    bool value = false;
    bool inElse = false;
    bool refused = false;
    bool deadNested = false;
};

class Porter {
public:
    Porter(Dialect d, const FileReader& reader, const ReservedTest& reserved, PortResult& res)
        : d_(d), reader_(reader), reserved_(reserved), res_(res)
    {
    }

    void run(const std::string& inputPath, const std::string& text, const std::string& outputName);

private:
    // Stage 1
    Flow processLines(const std::vector<SrcLine>& lines, int out, bool top);
    Flow processOne(const std::vector<SrcLine>& lines, size_t& i, int out, bool top);
    Flow expandMacro(const std::string& key, const Fields& f, const SrcLine& l, int out, bool top);
    Flow repeatBody(const std::vector<SrcLine>& body, const std::vector<std::map<std::string, std::string>>& rounds,
                    int out);
    bool conditional(const std::string& opU, const Fields& f, const SrcLine& l, int out, bool top);
    void include(const std::string& name, bool library, const Fields& f, const SrcLine& l, int out);
    void control(const SrcLine& l, int out);
    std::vector<SrcLine> substitute(const std::vector<SrcLine>& body, const std::map<std::string, std::string>& names,
                                    const std::vector<std::string>& locals, const SrcLine& at);
    std::string substituteLine(const std::string& line, const std::map<std::string, std::string>& names);
    bool dead() const;
    bool maybe() const;
    std::optional<uint16_t> value(const std::vector<Token>& tokens, std::string* why);
    void emit(int out, Kind k, const std::string& text, const SrcLine& l)
    {
        outs_[static_cast<size_t>(out)].push_back(
            {k, text, l.file, l.line, k == Kind::Convert ? splitFields(text, d_) : Fields()});
    }
    void comment(int out, const SrcLine& l, bool top) { if (top) emit(out, Kind::Verbatim, ";" + l.text, l); }
    void refuse(int out, const SrcLine& l, const std::string& why);
    void problem(int file, int line, const std::string& why);

    // Stage 2
    void collectNames(const Stmt& s);
    void noteName(const std::string& name);
    void assignNames();
    std::string zavroName(const std::string& name);
    void convertFile(size_t index);
    bool convertStatement(const Stmt& s, std::vector<std::string>& lines, std::string& why);
    std::optional<std::string> convertExpression(const std::vector<Token>& core, bool truth, std::string& why);
    // itemTexts, when given, receives each converted item (a long string as
    // several), for a list that must be spread over several lines.
    std::optional<std::string> convertOperands(const std::string& opU, const std::vector<Token>& operands,
                                               std::string& why, std::vector<std::string>* itemTexts = nullptr,
                                               bool* locationMoved = nullptr);
    std::string freshName(const std::string& stem);
    void chunkComment(const std::string& line, std::string& text);
    std::optional<std::vector<std::string>> fitLine(const std::string& line, const std::string& comment);

    Dialect d_;
    const FileReader& reader_;
    const ReservedTest& reserved_;
    PortResult& res_;

    std::vector<std::string> paths_;   // per file: the path it was read from
    std::vector<std::vector<Stmt>> outs_;
    std::vector<std::string> outNames_;
    std::vector<std::string> includeStack_;
    std::string eol_ = "\n";

    struct Macro {
        std::vector<std::string> params;  // upper case
        std::vector<SrcLine> body;
    };
    std::map<std::string, Macro> macros_;
    std::map<std::string, std::optional<uint16_t>> env_;
    std::vector<Cond> conds_;
    int localCounter_ = 0;
    long work_ = 0;
    int nesting_ = 0;
    bool ended_ = false;
    bool aborted_ = false;

    std::map<std::string, std::string> spelling_;  // key -> first spelling
    std::vector<std::string> order_;
    std::map<std::string, std::string> zavro_;     // key -> zavro name
    std::set<std::string> taken_;
    int guardCounter_ = 0;
};

void Porter::problem(int file, int line, const std::string& why)
{
    res_.problems.push_back({file >= 0 ? paths_[static_cast<size_t>(file)] : std::string(), line, why});
}

void Porter::refuse(int out, const SrcLine& l, const std::string& why)
{
    problem(l.file, l.line, why);
    emit(out, Kind::Refused, l.text, l);
}

bool Porter::dead() const
{
    for (const Cond& c : conds_)
        if (c.deadNested || (c.known && c.value == c.inElse))
            return true;
    return false;
}

bool Porter::maybe() const
{
    for (const Cond& c : conds_)
        if (!c.known)
            return true;
    return false;
}

std::optional<uint16_t> Porter::value(const std::vector<Token>& tokens, std::string* why)
{
    ParseResult pr = parseExpression(tokens, 0, d_);
    if (!pr.error.empty() || pr.next < tokens.size()) {
        if (why != nullptr)
            *why = pr.error.empty() ? "unexpected '" + tokens[pr.next].text + "' in an expression" : pr.error;
        return std::nullopt;
    }
    return evaluate(*pr.expr, [this](const std::string& name) -> std::optional<uint16_t> {
        auto it = env_.find(nameKey(name, d_));
        if (it == env_.end())
            return std::nullopt;
        return it->second;
    });
}

Flow Porter::processLines(const std::vector<SrcLine>& lines, int out, bool top)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (aborted_)
            return Flow::Abort;
        if (!top && ++work_ > WORK_LIMIT) {
            refuse(out, lines[i], "the expansion of macros and repeat blocks exceeds 30000 statements");
            aborted_ = true;
            return Flow::Abort;
        }
        Flow f = processOne(lines, i, out, top);
        if (f != Flow::Normal)
            return f;
    }
    return Flow::Normal;
}

// Splits a CP/M line at its "!" statement separators.
std::vector<std::string> splitSeparators(const std::string& text, Dialect d)
{
    std::vector<std::string> parts;
    if (d != Dialect::Cpm || text.find('!') == std::string::npos)
        return {text};
    std::string cur;
    for (const Token& t : tokenize(text, d)) {
        if (t.kind == TokKind::Punct && t.text == "!") {
            parts.push_back(cur);
            cur = "\t";
            continue;
        }
        cur += t.text;
    }
    parts.push_back(cur);
    return parts;
}

Flow Porter::processOne(const std::vector<SrcLine>& lines, size_t& i, int out, bool top)
{
    const SrcLine& l = lines[i];
    const std::string& text = l.text;
    if (ended_) {
        comment(out, l, top);
        return Flow::Normal;
    }
    if (text.size() > LINE_LIMIT) {
        refuse(out, l, "a line of more than 4000 characters");
        return Flow::Normal;
    }
    if (trim(text).empty() || trim(text)[0] == ';' || text[0] == '*') {
        if (top)
            emit(out, Kind::Verbatim, text, l);
        return Flow::Normal;
    }
    if (d_ == Dialect::Cpm && isMacListingControl(text)) {
        // $-MACRO, $+PRINT ...: listing switches of the CP/M macro
        // assembler; they change no byte.
        comment(out, l, top);
        return Flow::Normal;
    }
    if (d_ == Dialect::Asm80 && text[0] == '$') {
        if (!dead())
            control(l, out);
        else
            comment(out, l, top);
        return Flow::Normal;
    }
    std::vector<std::string> parts = splitSeparators(text, d_);
    if (parts.size() > 1) {
        std::vector<SrcLine> sub;
        for (const std::string& p : parts)
            sub.push_back({p, l.file, l.line});
        return processLines(sub, out, top);
    }
    bool unterminated = false;
    const Fields f = splitFields(text, d_, &unterminated);
    if (unterminated) {
        refuse(out, l, "a string is not closed");
        return Flow::Normal;
    }
    const std::string opU = upper(f.op);

    if (opU == "MACRO" || opU == "REPT" || opU == "IRP" || opU == "IRPC") {
        int depth = 0;
        size_t j = i + 1;
        for (; j < lines.size(); ++j) {
            const std::string o = upper(splitFields(lines[j].text, d_).op);
            if (o == "MACRO" || o == "REPT" || o == "IRP" || o == "IRPC")
                ++depth;
            else if (o == "ENDM" && depth-- == 0)
                break;
        }
        if (j >= lines.size()) {
            refuse(out, l, f.op + " without ENDM");
            return Flow::Normal;
        }
        std::vector<SrcLine> body(lines.begin() + static_cast<long>(i) + 1, lines.begin() + static_cast<long>(j));
        const size_t first = i;
        i = j;
        if (dead()) {
            for (size_t k = first; k <= j; ++k)
                comment(out, lines[k], top);
            return Flow::Normal;
        }
        if (opU == "MACRO") {
            if (f.label.empty()) {
                refuse(out, l, "MACRO without a name");
                return Flow::Normal;
            }
            if (maybe()) {
                refuse(out, l, "a macro defined under a condition that is not known while converting");
                return Flow::Normal;
            }
            Macro m;
            auto params = splitArguments(joinTokens(f.operands), d_);
            if (params)
                for (const std::string& p : *params)
                    m.params.push_back(upper(p));
            m.body = body;
            macros_[nameKey(f.label, d_)] = std::move(m);
            for (size_t k = first; k <= j; ++k)
                comment(out, lines[k], top);
            return Flow::Normal;
        }
        // Repeat blocks: the opening line (and its label) stand for the expansion.
        if (!f.label.empty()) {
            env_[nameKey(f.label, d_)] = std::nullopt;
            emit(out, Kind::Convert, f.label + (f.colon ? ":" : ""), l);
        }
        for (size_t k = first; k <= j; ++k)
            comment(out, lines[k], top);
        std::vector<std::map<std::string, std::string>> rounds;
        if (opU == "REPT") {
            std::string why;
            auto count = value(f.operands, &why);
            if (!count) {
                problem(l.file, l.line, "REPT count is not known while converting" + (why.empty() ? "" : ": " + why));
                emit(out, Kind::Refused, l.text, l);
                return Flow::Normal;
            }
            if (*count > 0 && maybe()) {
                refuse(out, l, "REPT under a condition that is not known while converting");
                return Flow::Normal;
            }
            rounds.resize(*count);
        } else {
            const std::string ops = joinTokens(f.operands);
            const size_t comma = ops.find(',');
            if (comma == std::string::npos) {
                refuse(out, l, f.op + " needs a parameter and a list");
                return Flow::Normal;
            }
            const std::string param = upper(trim(ops.substr(0, comma)));
            std::string list = trim(ops.substr(comma + 1));
            if (maybe()) {
                refuse(out, l, f.op + " under a condition that is not known while converting");
                return Flow::Normal;
            }
            if (opU == "IRP") {
                if (list.size() >= 2 && list.front() == '<' && list.back() == '>')
                    list = list.substr(1, list.size() - 2);
                auto items = splitArguments(list, d_);
                if (!items) {
                    refuse(out, l, "IRP list is not balanced");
                    return Flow::Normal;
                }
                for (const std::string& it : *items)
                    rounds.push_back({{param, it}});
            } else {
                if (list.size() >= 2 && list.front() == '<' && list.back() == '>')
                    list = list.substr(1, list.size() - 2);
                if (list.empty())
                    rounds.push_back({{param, ""}});
                for (char c : list)
                    rounds.push_back({{param, std::string(1, c)}});
            }
        }
        Flow r = repeatBody(body, rounds, out);
        return r == Flow::Abort ? r : Flow::Normal;
    }
    if (opU == "ENDM") {
        if (dead())
            comment(out, l, top);
        else
            refuse(out, l, "ENDM without MACRO, REPT, IRP or IRPC");
        return Flow::Normal;
    }
    if (opU == "EXITM") {
        if (dead()) {
            comment(out, l, top);
            return Flow::Normal;
        }
        if (top) {
            refuse(out, l, "EXITM outside a macro");
            return Flow::Normal;
        }
        if (maybe()) {
            refuse(out, l, "EXITM under a condition that is not known while converting");
            return Flow::Normal;
        }
        return Flow::Exit;
    }
    if (opU == "LOCAL") {
        if (top && !dead())
            refuse(out, l, "LOCAL outside a macro");
        else
            comment(out, l, top);
        return Flow::Normal;
    }
    if (opU == ".COMMENT" && d_ == Dialect::M80) {
        const std::string rest = trim(joinTokens(f.operands) + f.comment);
        comment(out, l, top);
        if (rest.empty())
            return Flow::Normal;
        const char delimiter = rest[0];
        if (rest.find(delimiter, 1) != std::string::npos)
            return Flow::Normal;
        while (++i < lines.size()) {
            comment(out, lines[i], top);
            if (lines[i].text.find(delimiter) != std::string::npos)
                break;
        }
        return Flow::Normal;
    }
    if (conditional(opU, f, l, out, top))
        return Flow::Normal;
    if (dead()) {
        comment(out, l, top);
        return Flow::Normal;
    }
    const std::string opKey = nameKey(f.op, d_);
    if (!f.op.empty() && macros_.count(opKey) != 0 && !isMnemonic(opU))
        return expandMacro(opKey, f, l, out, top);
    if (opU == "INCLUDE" || opU == "$INCLUDE" || opU == "MACLIB") {
        std::string name = trim(joinTokens(f.operands));
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front())
            name = name.substr(1, name.size() - 2);
        include(name, opU == "MACLIB", f, l, out);
        return Flow::Normal;
    }
    if (opU == "END") {
        if (maybe()) {
            refuse(out, l, "END under a condition that is not known while converting");
            return Flow::Normal;
        }
        ended_ = true;
    }
    if (!f.label.empty()) {
        const std::string key = nameKey(f.label, d_);
        if (opU == "EQU" || opU == "SET" || opU == "DEFL" || opU == "=" || opU == "ASET") {
            auto v = value(f.operands, nullptr);
            env_[key] = maybe() ? std::nullopt : v;
        } else {
            env_[key] = std::nullopt;
        }
    }
    emit(out, Kind::Convert, text, l);
    return Flow::Normal;
}

bool Porter::conditional(const std::string& opU, const Fields& f, const SrcLine& l, int out, bool top)
{
    const bool opens = opU == "IF" || opU == "IFT" || opU == "COND" || opU == "IFE" || opU == "IFF" ||
                       opU == "IFB" || opU == "IFNB" || opU == "IFDEF" || opU == "IFNDEF" || opU == "IF1" ||
                       opU == "IF2" || opU == "IFIDN" || opU == "IFDIF";
    if (opens) {
        if (conds_.size() >= static_cast<size_t>(NESTING_LIMIT)) {
            refuse(out, l, "conditionals nested too deeply");
            return true;
        }
        if (dead()) {
            Cond c;
            c.deadNested = true;
            conds_.push_back(c);
            comment(out, l, top);
            return true;
        }
        if (!f.label.empty()) {
            refuse(out, l, "a label on a conditional line");
            Cond c;
            c.refused = true;
            conds_.push_back(c);
            return true;
        }
        Cond c;
        if (opU == "IFB" || opU == "IFNB") {
            std::string arg = trim(joinTokens(f.operands));
            if (arg.size() >= 2 && arg.front() == '<' && arg.back() == '>')
                arg = trim(arg.substr(1, arg.size() - 2));
            c.known = true;
            c.value = arg.empty() == (opU == "IFB");
        } else if (opU == "IFDEF" || opU == "IFNDEF" || opU == "IF1" || opU == "IF2" || opU == "IFIDN" ||
                   opU == "IFDIF") {
            refuse(out, l, f.op + " depends on the source assembler's passes or symbol table");
            c.refused = true;
            conds_.push_back(c);
            return true;
        } else {
            std::string why;
            auto v = value(f.operands, &why);
            if (!why.empty()) {
                refuse(out, l, why);
                c.refused = true;
                conds_.push_back(c);
                return true;
            }
            if (v) {
                c.known = true;
                c.value = (*v != 0) != (opU == "IFE" || opU == "IFF");
            }
        }
        conds_.push_back(c);
        if (c.known)
            comment(out, l, top);
        else
            emit(out, Kind::Convert, l.text, l);
        return true;
    }
    if (opU == "ELSE" || opU == "ENDIF" || opU == "ENDC") {
        if (conds_.empty()) {
            refuse(out, l, f.op + " without IF");
            return true;
        }
        Cond& c = conds_.back();
        const bool wasDead = c.deadNested, wasRefused = c.refused, known = c.known;
        if (opU == "ELSE") {
            c.inElse = !c.inElse;
        } else {
            conds_.pop_back();
        }
        if (wasDead || known)
            comment(out, l, top);
        else if (wasRefused)
            refuse(out, l, f.op + " of a conditional that was not converted");
        else
            emit(out, Kind::Convert, l.text, l);
        return true;
    }
    return false;
}

std::string Porter::substituteLine(const std::string& line, const std::map<std::string, std::string>& names)
{
    std::string out;
    for (const Token& t : tokenize(line, d_)) {
        if (t.kind == TokKind::Name) {
            auto it = names.find(upper(t.text));
            out += it != names.end() ? it->second : t.text;
        } else if (t.kind == TokKind::Punct && t.text == "&") {
            continue;
        } else if (t.kind == TokKind::Comment) {
            if (t.text.compare(0, 2, ";;") != 0)
                out += t.text;
        } else if (t.kind == TokKind::String && t.text.find('&') != std::string::npos) {
            const std::string& s = t.text;
            size_t k = 0;
            while (k < s.size()) {
                const auto c = static_cast<unsigned char>(s[k]);
                const bool amp = c == '&';
                const size_t start = amp ? k + 1 : k;
                auto isStart = [](unsigned char ch) { return std::isalpha(ch) || ch == '?' || ch == '@' || ch == '_'; };
                auto isPart = [](unsigned char ch) {
                    return std::isalnum(ch) || ch == '?' || ch == '@' || ch == '_' || ch == '$';
                };
                if (start < s.size() && isStart(static_cast<unsigned char>(s[start])) &&
                    (amp || k == 0 || !isPart(static_cast<unsigned char>(s[k - 1])))) {
                    size_t e = start;
                    while (e < s.size() && isPart(static_cast<unsigned char>(s[e])))
                        ++e;
                    const std::string word = s.substr(start, e - start);
                    auto it = names.find(upper(word));
                    const bool trailingAmp = e < s.size() && s[e] == '&';
                    if (it != names.end() && (amp || trailingAmp)) {
                        out += it->second;
                        k = e;
                        // A trailing "&" goes with the name unless it leads the next one.
                        if (trailingAmp && !(k + 1 < s.size() && isStart(static_cast<unsigned char>(s[k + 1]))))
                            ++k;
                        continue;
                    }
                    out += s.substr(k, e - k);
                    k = e;
                    continue;
                }
                out += s[k];
                ++k;
            }
        } else {
            out += t.text;
        }
    }
    return out;
}

// The LOCAL names of a body (not those of blocks nested in it).
std::vector<std::string> localNames(const std::vector<SrcLine>& body, Dialect d)
{
    std::vector<std::string> names;
    int depth = 0;
    for (const SrcLine& b : body) {
        const Fields f = splitFields(b.text, d);
        const std::string o = upper(f.op);
        if (o == "MACRO" || o == "REPT" || o == "IRP" || o == "IRPC")
            ++depth;
        else if (o == "ENDM")
            --depth;
        else if (o == "LOCAL" && depth == 0) {
            auto locals = splitArguments(joinTokens(f.operands), d);
            if (locals)
                for (const std::string& n : *locals)
                    names.push_back(upper(n));
        }
    }
    return names;
}

std::vector<SrcLine> Porter::substitute(const std::vector<SrcLine>& body,
                                        const std::map<std::string, std::string>& names,
                                        const std::vector<std::string>& locals, const SrcLine& at)
{
    std::map<std::string, std::string> all = names;
    // LOCAL names get a new spelling in every expansion.
    for (const std::string& n : locals) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "??%04d", ++localCounter_);
        all[n] = buf;
    }
    std::vector<SrcLine> out;
    for (const SrcLine& b : body)
        out.push_back({substituteLine(b.text, all), at.file, at.line});
    return out;
}

Flow Porter::repeatBody(const std::vector<SrcLine>& body,
                        const std::vector<std::map<std::string, std::string>>& rounds, int out)
{
    if (++nesting_ > NESTING_LIMIT) {
        --nesting_;
        if (!body.empty())
            refuse(out, body[0], "macros and repeat blocks nested too deeply");
        aborted_ = true;
        return Flow::Abort;
    }
    Flow result = Flow::Normal;
    const std::vector<std::string> locals = localNames(body, d_);
    for (const auto& names : rounds) {
        const size_t base = conds_.size();
        const SrcLine at = body.empty() ? SrcLine{"", -1, 0} : body[0];
        Flow f = processLines(substitute(body, names, locals, at), out, false);
        conds_.resize(std::min(conds_.size(), base));
        if (f == Flow::Abort) {
            result = f;
            break;
        }
        if (f == Flow::Exit)
            break;
    }
    --nesting_;
    return result;
}

Flow Porter::expandMacro(const std::string& key, const Fields& f, const SrcLine& l, int out, bool top)
{
    const Macro& m = macros_.at(key);
    if (maybe()) {
        refuse(out, l, "a macro call under a condition that is not known while converting");
        return Flow::Normal;
    }
    auto args = splitArguments(joinTokens(f.operands), d_);
    if (!args) {
        refuse(out, l, "the macro arguments are not balanced");
        return Flow::Normal;
    }
    std::map<std::string, std::string> names;
    for (size_t k = 0; k < m.params.size(); ++k) {
        std::string a = k < args->size() ? (*args)[k] : std::string();
        if (!a.empty() && a[0] == '%') {
            std::string why;
            auto v = value(tokenize(a.substr(1), d_), &why);
            if (!v) {
                refuse(out, l, "the value of argument " + a + " is not known while converting");
                return Flow::Normal;
            }
            a = std::to_string(*v);
        }
        names[m.params[k]] = a;
    }
    if (!f.label.empty()) {
        env_[nameKey(f.label, d_)] = std::nullopt;
        emit(out, Kind::Convert, f.label + (f.colon ? ":" : "") + "\t;" + f.op + f.gap + joinTokens(f.operands), l);
    } else {
        comment(out, l, top);
    }
    if (++nesting_ > NESTING_LIMIT) {
        --nesting_;
        refuse(out, l, "macros and repeat blocks nested too deeply");
        aborted_ = true;
        return Flow::Abort;
    }
    const size_t base = conds_.size();
    // Copy the body: a nested definition may replace this macro meanwhile.
    const std::vector<SrcLine> body = m.body;
    Flow r = processLines(substitute(body, names, localNames(body, d_), l), out, false);
    conds_.resize(std::min(conds_.size(), base));
    --nesting_;
    return r == Flow::Abort ? r : Flow::Normal;
}

void Porter::include(const std::string& name, bool library, const Fields& f, const SrcLine& l, int out)
{
    std::string file = name;
    if (file.size() > 2 && file[0] == '(' && file[1] == ':')
        file = file.substr(1, file.find(')') == std::string::npos ? std::string::npos : file.find(')') - 1);
    if (file.size() > 1 && file[0] == ':') {
        // :F1:NAME.EXT - a device prefix.
        const size_t second = file.find(':', 1);
        file = second == std::string::npos ? std::string() : file.substr(second + 1);
    }
    if (library && file.find('.') == std::string::npos)
        file += ".LIB";
    if (file.empty()) {
        refuse(out, l, "no file name");
        return;
    }
    if (static_cast<int>(includeStack_.size()) >= INCLUDE_LIMIT) {
        refuse(out, l, "included files nested too deeply");
        return;
    }
    if (paths_.size() > INCLUDED_FILES_LIMIT) {
        refuse(out, l, "more than 256 included files");
        return;
    }
    const std::string folder = folderOf(paths_[static_cast<size_t>(l.file)]);
    // The M80 dialect reads a name without extension as NAME.MAC; the name
    // as written is tried after that.
    std::vector<std::string> names;
    if (d_ == Dialect::M80 && !library && baseName(file).find('.') == std::string::npos)
        names = {file + ".MAC", upper(file) + ".MAC", lower(file) + ".mac"};
    for (const std::string& cand : {file, upper(file), lower(file)})
        names.push_back(cand);
    std::optional<std::string> text;
    std::string path;
    for (const std::string& cand : names) {
        path = cand[0] == '/' ? cand : folder + cand;
        if (std::find(includeStack_.begin(), includeStack_.end(), path) != includeStack_.end()) {
            refuse(out, l, "file " + file + " includes itself");
            return;
        }
        text = reader_(path);
        if (text)
            break;
    }
    if (!text) {
        refuse(out, l, "cannot read included file " + file);
        return;
    }
    std::string stem = baseName(file);
    const size_t dot = stem.find('.');
    if (dot != std::string::npos)
        stem = stem.substr(0, dot);
    std::string outName = stem + ".a85";
    while (std::find(outNames_.begin(), outNames_.end(), outName) != outNames_.end())
        outName = stem + "_" + std::to_string(outNames_.size()) + ".a85";
    const int index = static_cast<int>(paths_.size());
    paths_.push_back(path);
    outs_.emplace_back();
    outNames_.push_back(outName);
    std::vector<SrcLine> lines;
    int n = 0;
    for (const std::string& s : splitLines(*text))
        lines.push_back({s, index, ++n});
    res_.linesRead += n;
    const std::string op = isAllLower(f.op) ? "include" : "INCLUDE";
    emit(out, Kind::Verbatim,
         (f.indent.empty() ? "\t" : f.indent) + op + (f.gap.empty() ? "\t" : f.gap) + outName + "\t;" + f.op + " " +
             trim(joinTokens(f.operands)),
         l);
    includeStack_.push_back(path);
    processLines(lines, index, true);
    includeStack_.pop_back();
}

void Porter::control(const SrcLine& l, int out)
{
    // $-control lines: words, some with a parenthesised argument.
    const std::string& t = l.text;
    emit(out, Kind::Verbatim, ";" + t, l);
    size_t k = 1;
    while (k < t.size()) {
        while (k < t.size() && (t[k] == ' ' || t[k] == '\t'))
            ++k;
        if (k >= t.size() || t[k] == ';')
            break;
        size_t e = k;
        while (e < t.size() && std::isalnum(static_cast<unsigned char>(t[e])))
            ++e;
        if (e == k) {
            ++k;
            continue;
        }
        const std::string word = upper(t.substr(k, e - k));
        std::string arg;
        while (e < t.size() && (t[e] == ' ' || t[e] == '\t'))
            ++e;
        if (e < t.size() && t[e] == '(') {
            int depth = 0;
            size_t a = e;
            for (; a < t.size(); ++a) {
                if (t[a] == '(') ++depth;
                if (t[a] == ')' && --depth == 0) break;
            }
            arg = t.substr(e + 1, (a < t.size() ? a : t.size()) - e - 1);
            e = a < t.size() ? a + 1 : a;
        }
        k = e;
        if (word == "TITLE") {
            std::string title = trim(arg);
            if (title.size() >= 2 && title.front() == '\'')
                title = stringChars(title);
            emit(out, Kind::Verbatim, "\tTITLE\t" + title, l);
        } else if (word == "INCLUDE") {
            Fields f;
            f.op = "INCLUDE";
            include(trim(arg), false, f, l, out);
        } else if (word == "NOLIST" || word == "LIST" || word == "EJECT") {
            emit(out, Kind::Verbatim, "\t" + word, l);
        } else if (word == "PAGELENGTH" || word == "PAGEWIDTH") {
            emit(out, Kind::Convert, "\t" + word + "\t" + arg, l);
        }
    }
}

// ---------------------------------------------------------------------------
// Stage 2: names

void Porter::noteName(const std::string& name)
{
    const std::string key = nameKey(name, d_);
    if (spelling_.count(key) != 0)
        return;
    std::string s;
    for (char c : name)
        if (!(c == '$' && d_ == Dialect::Cpm && !s.empty()))
            s += c;
    spelling_[key] = s;
    order_.push_back(key);
}

bool freeText(const std::string& u)
{
    return u == "TITLE" || u == "SUBTTL" || u == "NAME" || u == "ERROR" || u == ".PRINTX" || u == "PAGE" ||
           u == ".RADIX" || u == "END" || u == ".8080" || u == "ASEG";
}

void Porter::collectNames(const Stmt& s)
{
    if (s.kind != Kind::Convert)
        return;
    const Fields& f = s.fields;
    if (!f.label.empty())
        noteName(f.label);
    const std::string u = upper(f.op);
    if (freeText(u) || u == "IFB" || u == "IFNB")
        return;
    int regs = registerOperands(u);
    for (const Token& t : f.operands) {
        if (regs > 0) {
            if (t.text == ",")
                --regs;
            continue;
        }
        if (t.kind == TokKind::Name && !isWordOperator(upper(t.text)))
            noteName(t.text);
    }
}

std::string Porter::freshName(const std::string& stem)
{
    std::string n = stem;
    while (taken_.count(n) != 0 || reserved_(n) || spelling_.count(upper(n)) != 0)
        n += "_";
    taken_.insert(n);
    return n;
}

void Porter::assignNames()
{
    for (const std::string& key : order_) {
        const std::string& orig = spelling_[key];
        std::string cand;
        for (char c : orig) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalnum(u) || c == '_' || c == '$')
                cand += c;
            else if (c == '?')
                cand += 'Q';
            else if (c == '@')
                cand += 'A';
            else
                cand += '_';
        }
        if (cand.empty() || !std::isalpha(static_cast<unsigned char>(cand[0])))
            cand = "Z" + cand;
        static const char* const unary[] = {"HIGH", "LOW", "NOT", "not", "MOV", "mov", "MVI", "mvi", "LXI", "lxi",
                                            "PUSH", "push", "POP", "pop", "INR", "inr", "DCR", "dcr", "INX", "inx",
                                            "DCX", "dcx", "DAD", "dad", "LDAX", "ldax", "STAX", "stax", "ADD",
                                            "add", "ADC", "adc", "SUB", "sub", "SBB", "sbb", "ANA", "ana", "XRA",
                                            "xra", "ORA", "ora", "CMP", "cmp", "RST", "rst"};
        auto blocked = [&](const std::string& n) {
            if (taken_.count(n) != 0 || reserved_(n))
                return true;
            for (const char* w : unary)
                if (n == w)
                    return true;
            return false;
        };
        std::string n = cand;
        while (blocked(n))
            n += "_";
        taken_.insert(n);
        zavro_[key] = n;
        // The per-expansion names of LOCAL are the converter's own.
        if (n != orig && orig.compare(0, 2, "??") != 0)
            res_.renames.push_back({orig, n});
    }
}

std::string Porter::zavroName(const std::string& name)
{
    auto it = zavro_.find(nameKey(name, d_));
    return it != zavro_.end() ? it->second : name;
}

// ---------------------------------------------------------------------------
// Stage 2: statements

std::optional<std::string> Porter::convertExpression(const std::vector<Token>& core, bool truth, std::string& why)
{
    ParseResult pr = parseExpression(core, 0, d_);
    if (!pr.error.empty() || pr.next < core.size()) {
        why = pr.error.empty() ? "unexpected '" + core[pr.next].text + "' in an expression" : pr.error;
        return std::nullopt;
    }
    // Expressions made only of values, brackets and + - * / read the same in
    // zavro: keep their spelling and spacing.
    bool simple = true;
    const Token* prev = nullptr;
    for (const Token& t : core) {
        if (t.kind == TokKind::Space)
            continue;
        if (t.kind == TokKind::Name && isWordOperator(upper(t.text)))
            simple = false;
        if (t.kind == TokKind::String && stringChars(t.text).size() > 2)
            simple = false;
        if (t.kind == TokKind::Punct) {
            const std::string& p = t.text;
            if (p == "+" || p == "-") {
                if (prev == nullptr || (prev->kind == TokKind::Punct && prev->text != ")" && prev->text != "$"))
                    simple = false;
            } else if (p != "*" && p != "/" && p != "(" && p != ")" && p != "$") {
                simple = false;
            }
        }
        prev = &t;
    }
    if (simple) {
        std::string s;
        for (const Token& t : core) {
            if (t.kind == TokKind::Name)
                s += zavroName(t.text);
            else if (t.kind == TokKind::Number)
                s += zavroNumber(t.text, parseNumber(t.text, d_).value_or(0), d_);
            else if (t.kind == TokKind::String) {
                auto c = zavroString(stringChars(t.text), why);
                if (!c)
                    return std::nullopt;
                s += *c;
            } else
                s += t.text;
        }
        return s;
    }
    return printZavro(*pr.expr, [this](const std::string& n) { return zavroName(n); }, truth, &why);
}

std::optional<std::string> Porter::convertOperands(const std::string& opU, const std::vector<Token>& operands,
                                                   std::string& why, std::vector<std::string>* itemTexts,
                                                   bool* locationMoved)
{
    // Items separated by commas outside brackets, each with its blanks.
    std::vector<std::vector<Token>> items(1);
    int depth = 0;
    for (const Token& t : operands) {
        if (t.text == "(") ++depth;
        if (t.text == ")") --depth;
        if (t.text == "," && depth == 0) {
            items.emplace_back();
            continue;
        }
        items.back().push_back(t);
    }
    const bool isDb = opU == "DB" || opU == "DEFB" || opU == "DEFM" || opU == "DC";
    const bool isDw = opU == "DW" || opU == "DEFW";
    // The source assemblers give "$" in every item of a list the address of
    // the statement; zavro moves it on with the items placed before, so a
    // "$" after the first item is written as "($-n)".
    size_t placed = 0;
    std::string out;
    for (size_t k = 0; k < items.size(); ++k) {
        std::vector<Token>& it = items[k];
        if ((isDb || isDw) && placed > 0) {
            std::vector<Token> moved;
            for (const Token& t : it) {
                if (t.kind == TokKind::Punct && t.text == "$") {
                    moved.insert(moved.end(), {{TokKind::Punct, "("},
                                               t,
                                               {TokKind::Punct, "-"},
                                               {TokKind::Number, std::to_string(placed)},
                                               {TokKind::Punct, ")"}});
                    if (locationMoved != nullptr)
                        *locationMoved = true;
                } else {
                    moved.push_back(t);
                }
            }
            it = std::move(moved);
        }
        size_t solid = 0;
        const Token* only = nullptr;
        for (const Token& t : it)
            if (t.kind != TokKind::Space) {
                ++solid;
                only = &t;
            }
        placed += isDw ? 2 : (isDb && solid == 1 && only->kind == TokKind::String ? stringChars(only->text).size() : 1);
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
            why = "an empty operand";
            return std::nullopt;
        }
        if (isDb && it.size() == 1 && it[0].kind == TokKind::String) {
            std::string chars = stringChars(it[0].text);
            if (opU == "DC" && !chars.empty())
                chars.back() = static_cast<char>(static_cast<unsigned char>(chars.back()) | 0x80);
            bool plain = true;
            for (char c : chars)
                if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
                    plain = false;
            if (plain) {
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
                out += trail;
                continue;
            } else {
                for (size_t c = 0; c < chars.size(); ++c) {
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%s0%02XH", c > 0 ? "," : "", static_cast<unsigned char>(chars[c]));
                    out += buf;
                    if (itemTexts != nullptr)
                        itemTexts->push_back(buf + (c > 0 ? 1 : 0));
                }
            }
        } else {
            auto e = convertExpression(it, opU == "IF" || opU == "IFT" || opU == "COND", why);
            if (!e)
                return std::nullopt;
            out += *e;
            if (itemTexts != nullptr)
                itemTexts->push_back(*e);
        }
        out += trail;
    }
    return out;
}

bool Porter::convertStatement(const Stmt& s, std::vector<std::string>& lines, std::string& why)
{
    const Fields& f = s.fields;
    const std::string u = upper(f.op);
    std::string head;
    if (!f.label.empty()) {
        head = zavroName(f.label) + (f.colon ? ":" : "");
        std::string gap;
        for (char c : f.afterLabel)
            if (c != ':')
                gap += c;
        head += gap;
        if (f.op.empty()) {
            const std::string rest = trim(joinTokens(f.operands));
            if (!rest.empty()) {
                why = "unexpected '" + rest + "' after the label";
                return false;
            }
            if (!f.comment.empty() && gap.empty())
                head += "\t";
            lines.push_back(head + f.comment);
            return true;
        }
        if (gap.empty())
            head += "\t";
    } else {
        head = f.indent.empty() ? "\t" : f.indent;
    }
    std::string gap = f.gap;
    const bool hasOperands = !trim(joinTokens(f.operands)).empty();
    if (gap.empty() && hasOperands)
        gap = "\t";
    std::string tail = f.comment;

    if (isMnemonic(u)) {
        const std::string op = inCaseOf(f.op, f.op);
        int regs = registerOperands(u);
        std::string ops;
        size_t k = 0;
        const auto& t = f.operands;
        for (int r = 0; r < regs; ++r) {
            while (k < t.size() && t[k].kind == TokKind::Space)
                ++k;
            if (k >= t.size() || t[k].kind != TokKind::Name || !isRegister(upper(t[k].text))) {
                why = "register operand expected after " + f.op;
                return false;
            }
            ops += inCaseOf(t[k].text, f.op);
            ++k;
            if (r + 1 < regs || hasExpression(u)) {
                while (k < t.size() && t[k].kind == TokKind::Space)
                    ++k;
                if (k >= t.size() || t[k].text != ",") {
                    why = "comma expected after the register of " + f.op;
                    return false;
                }
                ops += ",";
                ++k;
            }
        }
        if (u == "RST") {
            std::string w;
            std::vector<Token> rest(t.begin() + static_cast<long>(k), t.end());
            auto v = value(rest, &w);
            if (!v || *v > 7) {
                why = "RST needs a number from 0 to 7";
                return false;
            }
            ops += std::to_string(*v);
            k = t.size();
        } else if (hasExpression(u)) {
            std::vector<Token> rest(t.begin() + static_cast<long>(k), t.end());
            auto e = convertOperands("", rest, why);
            if (!e)
                return false;
            if (regs > 0 && trim(*e).empty()) {
                why = "a value is missing";
                return false;
            }
            ops += *e;
            k = t.size();
        }
        for (; k < t.size(); ++k)
            if (t[k].kind == TokKind::Space)
                ops += t[k].text;
            else {
                why = "unexpected '" + t[k].text + "' after the operands";
                return false;
            }
        lines.push_back(head + op + (ops.empty() && tail.empty() ? "" : gap) + ops + tail);
        return true;
    }

    std::string z;  // zavro directive
    if (u == "ORG" || u == "EQU" || u == "DB" || u == "DW" || u == "DS" || u == "SET" || u == "IF")
        z = u;
    else if (u == "DEFL" || u == "=" || u == "ASET")
        z = "SET";
    else if (u == "DEFB" || u == "DEFM" || u == "DC")
        z = "DB";
    else if (u == "DEFW")
        z = "DW";
    else if (u == "DEFS")
        z = "DS";
    else if (u == "IFT" || u == "COND")
        z = "IF";
    else if (u == "ENDC")
        z = "ENDIF";
    else if (u == "PAGELENGTH" || u == "PAGEWIDTH")
        z = u;  // from $ controls
    if (!z.empty()) {
        if ((z == "EQU" || z == "SET") && f.label.empty()) {
            why = f.op + " without a name";
            return false;
        }
        std::vector<std::string> items;
        bool locationMoved = false;
        auto e = convertOperands(u, f.operands, why, &items, &locationMoved);
        if (!e)
            return false;
        const std::string op = inCaseOf(z, f.op);
        std::string line = head + op + (hasOperands ? gap : "") + *e;
        if ((z == "DB" || z == "DW") && line.size() > LINE_FIT && items.size() > 1) {
            if (locationMoved) {
                why = "a list too long for one line that uses $ after its first item";
                return false;
            }
            // A list too long for one line goes on as further lines.
            if (!tail.empty())
                lines.push_back(tail);
            std::string cur = head + op + gap;
            bool first = true;
            for (const std::string& item : items) {
                const std::string piece = trim(item);
                if (!first && cur.size() + 1 + piece.size() > LINE_FIT) {
                    lines.push_back(cur);
                    cur = "\t" + op + "\t";
                    first = true;
                }
                cur += (first ? "" : ",") + piece;
                first = false;
            }
            lines.push_back(cur);
            return true;
        }
        lines.push_back(line + tail);
        return true;
    }
    if (u == "IFE" || u == "IFF") {
        std::vector<Token> core;
        for (const Token& t : f.operands)
            core.push_back(t);
        while (!core.empty() && core.back().kind == TokKind::Space)
            core.pop_back();
        auto e = convertExpression(core, false, why);
        if (!e)
            return false;
        lines.push_back(head + inCaseOf("IF", f.op) + gap + "(" + *e + ")==0" + tail);
        return true;
    }
    const bool noOperands = u == "ELSE" || u == "ENDIF" || u == ".LIST" || u == ".XLIST" || u == "LIST" ||
                            u == "NOLIST" || u == "ASEG" || u == ".8080" || u == "EJECT";
    if (noOperands && hasOperands) {
        why = "unexpected '" + trim(joinTokens(f.operands)) + "' after " + f.op;
        return false;
    }
    if (u == "ELSE" || u == "ENDIF") {
        lines.push_back(head + inCaseOf(u, f.op) + f.gap + joinTokens(f.operands) + tail);
        return true;
    }
    if (u == "END") {
        const std::string start = trim(joinTokens(f.operands));
        if (!start.empty())
            tail = (tail.empty() ? ";" : tail + " ") + "start address " + start;
        lines.push_back(head + inCaseOf("END", f.op) + (tail.empty() ? "" : "\t") + tail);
        return true;
    }
    if (u == "TITLE" || u == "SUBTTL") {
        std::string title = trim(joinTokens(f.operands));
        if (!title.empty() && (title[0] == '\'' || title[0] == '"'))
            title = stringChars(title);
        if (!tail.empty())
            lines.push_back(head + tail);
        if (u == "TITLE")
            lines.push_back(head + inCaseOf("TITLE", f.op) + gap + title);
        else
            lines.push_back(";" + s.text);
        return true;
    }
    if (u == "PAGE" || u == "EJECT") {
        if (hasOperands) {
            auto e = convertOperands("", f.operands, why);
            if (!e)
                return false;
            lines.push_back(head + inCaseOf("PAGELENGTH", f.op) + gap + *e + tail);
        } else {
            lines.push_back(head + inCaseOf("EJECT", f.op) + tail);
        }
        return true;
    }
    if (u == ".LIST" || u == ".XLIST" || u == "LIST" || u == "NOLIST") {
        lines.push_back(head + inCaseOf(u == ".LIST" ? "LIST" : u == ".XLIST" ? "NOLIST" : u, f.op) + tail);
        return true;
    }
    if (u == ".8080" || u == "ASEG" || u == "NAME" || u == ".PRINTX" || u == "MACLIB") {
        lines.push_back(";" + s.text);
        return true;
    }
    if (u == ".RADIX") {
        std::string w;
        std::vector<Token> core;
        for (const Token& t : f.operands)
            if (t.kind != TokKind::Space)
                core.push_back(t);
        if (core.size() == 1 && core[0].text == "10") {
            lines.push_back(";" + s.text);
            return true;
        }
        why = ".RADIX other than 10 is not converted";
        return false;
    }
    if (u == "ERROR" || u == ".ERROR") {
        // Kept as written: zavro reports it as not recognised if it is ever
        // assembled, as the source assembler reports its forced error.
        lines.push_back(s.text);
        return true;
    }
    if (u == "CSEG" || u == "DSEG" || u == "COMMON" || u == "PUBLIC" || u == "EXTRN" || u == "EXT" ||
        u == "EXTERNAL" || u == "ENTRY" || u == "GLOBAL" || u == ".REQUEST") {
        why = f.op + " needs a linker (relocatable code)";
        return false;
    }
    if (u == ".Z80" || u == ".Z180") {
        why = f.op + " selects another processor";
        return false;
    }
    why = "unknown operation '" + f.op + "'";
    return false;
}

// zavro reads a longer line in pieces, each a line of its own: a long
// comment is cut into comment lines.
void Porter::chunkComment(const std::string& line, std::string& text)
{
    size_t k = 0;
    while (k < line.size()) {
        const size_t n = std::min(LINE_FIT - (k == 0 ? 0 : 1), line.size() - k);
        if (k > 0)
            text += ';';
        text.append(line, k, n);
        text += eol_;
        k += n;
    }
}

// The line as lines that zavro reads whole: a long comment line cut into
// several, the comment of a long statement moved onto lines of its own
// before it.  Nothing when the statement cannot be made to fit.
std::optional<std::vector<std::string>> Porter::fitLine(const std::string& line, const std::string& comment)
{
    if (line.size() <= LINE_FIT)
        return std::vector<std::string>{line};
    std::string pieces;
    if (line[0] == ';' || line[0] == '*') {
        chunkComment(line, pieces);
    } else if (!comment.empty() && line.size() > comment.size() &&
               line.compare(line.size() - comment.size(), comment.size(), comment) == 0) {
        std::string statement = line.substr(0, line.size() - comment.size());
        while (!statement.empty() && (statement.back() == ' ' || statement.back() == '\t'))
            statement.pop_back();
        if (statement.size() > LINE_FIT)
            return std::nullopt;
        chunkComment(comment, pieces);
        pieces += statement + eol_;
    } else {
        return std::nullopt;
    }
    std::vector<std::string> out;
    size_t k = 0;
    while (k < pieces.size()) {
        const size_t e = pieces.find(eol_, k);
        out.push_back(pieces.substr(k, e - k));
        k = e + eol_.size();
    }
    return out;
}

void Porter::convertFile(size_t index)
{
    std::vector<Stmt>& stmts = outs_[index];
    std::string text;
    if (index == 0) {
        text += "; Converted by zavro-port from " + baseName(paths_[0]) + " (" + dialectName(d_) + " dialect)" + eol_;
        for (const auto& r : res_.renames)
            text += "; renamed: " + r.first + " -> " + r.second + eol_;
    }
    // Conditionals that remain: a block without a nested one stays an IF;
    // a nest is flattened, each region guarded by its conditions.
    struct Open {
        bool guarded;
        std::string var;
        bool inElse;
    };
    std::vector<Open> open;
    std::vector<char> nested(stmts.size(), 0);
    {
        std::vector<size_t> stack;
        for (size_t k = 0; k < stmts.size(); ++k) {
            if (stmts[k].kind != Kind::Convert)
                continue;
            const std::string u = upper(stmts[k].fields.op);
            if (u == "IF" || u == "IFT" || u == "COND" || u == "IFE" || u == "IFF") {
                if (!stack.empty())
                    nested[stack.front()] = 1;
                stack.push_back(k);
            } else if ((u == "ENDIF" || u == "ENDC") && !stack.empty()) {
                stack.pop_back();
            }
        }
    }
    auto guard = [&]() {
        std::string g;
        for (const Open& o : open) {
            if (!g.empty())
                g += "&&";
            g += o.inElse ? o.var + "==0" : o.var;
        }
        return g;
    };
    for (size_t k = 0; k < stmts.size(); ++k) {
        const Stmt& s = stmts[k];
        std::vector<std::string> lines;
        if (s.kind == Kind::Verbatim) {
            lines.push_back(s.text);
        } else if (s.kind == Kind::Refused) {
            lines.push_back(refusedMarker + s.text);
        } else {
            const Fields& f = s.fields;
            const std::string u = upper(f.op);
            const bool opens = u == "IF" || u == "IFT" || u == "COND" || u == "IFE" || u == "IFF";
            const bool guarded = opens ? (open.empty() ? nested[k] != 0 : open.back().guarded)
                                       : (!open.empty() && open.back().guarded);
            std::string why;
            if (opens && open.size() >= static_cast<size_t>(NESTING_LIMIT)) {
                problem(s.file, s.line, "conditionals nested too deeply");
                lines.push_back(refusedMarker + s.text);
            } else if (guarded && (opens || u == "ELSE" || u == "ENDIF" || u == "ENDC")) {
                const std::string ind = f.indent.empty() ? "\t" : f.indent;
                if (opens) {
                    std::vector<Token> core = f.operands;
                    while (!core.empty() && core.back().kind == TokKind::Space)
                        core.pop_back();
                    auto e = convertExpression(core, false, why);
                    if (!e) {
                        problem(s.file, s.line, why);
                        lines.push_back(refusedMarker + s.text);
                    } else {
                        std::string cond = *e;
                        if (u == "IFE" || u == "IFF")
                            cond = "(" + cond + ")==0";
                        const std::string var = freshName("IFGUARD" + std::to_string(++guardCounter_));
                        lines.push_back(";" + s.text);
                        if (open.empty()) {
                            lines.push_back(var + "\tSET\t" + cond);
                        } else {
                            lines.push_back(ind + "ENDIF");
                            lines.push_back(var + "\tSET\t0");
                            lines.push_back(ind + "IF\t" + guard());
                            lines.push_back(var + "\tSET\t" + cond);
                            lines.push_back(ind + "ENDIF");
                        }
                        open.push_back({true, var, false});
                        lines.push_back(ind + "IF\t" + guard());
                    }
                } else if (open.empty()) {
                    problem(s.file, s.line, f.op + " without IF");
                    lines.push_back(refusedMarker + s.text);
                } else {
                    lines.push_back(";" + s.text);
                    lines.push_back(ind + "ENDIF");
                    if (u == "ELSE") {
                        open.back().inElse = !open.back().inElse;
                        lines.push_back(ind + "IF\t" + guard());
                    } else {
                        open.pop_back();
                        if (!open.empty())
                            lines.push_back(ind + "IF\t" + guard());
                    }
                }
            } else if (!convertStatement(s, lines, why)) {
                problem(s.file, s.line, why);
                lines.clear();
                lines.push_back(refusedMarker + s.text);
            } else if (opens) {
                open.push_back({false, "", false});
            } else if ((u == "ENDIF" || u == "ENDC") && !open.empty()) {
                open.pop_back();
            }
        }
        const std::string& comment = s.fields.comment;
        for (const std::string& line : lines) {
            auto pieces = fitLine(line, comment);
            if (!pieces) {
                problem(s.file, s.line, "the converted line is longer than zavro reads as one line");
                chunkComment(refusedMarker + s.text, text);
                continue;
            }
            for (const std::string& piece : *pieces)
                text += piece + eol_;
        }
        if (s.kind != Kind::Convert || lines.size() != 1 || lines[0] != s.text)
            ++res_.linesChanged;
    }
    if (!open.empty())
        problem(static_cast<int>(index), 0, "a conditional block is not closed at the end of the file");
    res_.files.push_back({outNames_[index], text});
}

void Porter::run(const std::string& inputPath, const std::string& text, const std::string& outputName)
{
    if (text.find("\r\n") != std::string::npos)
        eol_ = "\r\n";
    paths_.push_back(inputPath);
    outs_.emplace_back();
    outNames_.push_back(outputName);
    std::vector<SrcLine> lines;
    int n = 0;
    for (const std::string& s : splitLines(text))
        lines.push_back({s, 0, ++n});
    res_.linesRead += n;
    includeStack_.push_back(inputPath);
    processLines(lines, 0, true);
    if (!conds_.empty())
        problem(0, n, "a conditional block is not closed at the end of the source");
    for (const auto& file : outs_)
        for (const Stmt& s : file)
            collectNames(s);
    assignNames();
    for (size_t k = 0; k < outs_.size(); ++k)
        convertFile(k);
}

}  // namespace

Dialect detectDialect(const std::string& text, std::string* reason)
{
    auto say = [&](const char* why) {
        if (reason != nullptr)
            *reason = why;
    };
    for (const std::string& line : splitLines(text)) {
        if (isMacListingControl(line)) {
            say("a $+ or $- listing control");
            return Dialect::Cpm;
        }
        if (!line.empty() && line[0] == '$') {
            say("a $-control line");
            return Dialect::Asm80;
        }
        const Fields f = splitFields(line, Dialect::M80);
        const std::string u = upper(f.op);
        if (u == ".8080" || u == ".Z80" || u == "ASEG" || u == "DEFL" || u == ".RADIX" || u == "DEFB" ||
            u == "DEFW" || u == "DEFS" || u == ".COMMENT" || u == "SUBTTL" || u == ".LIST" || u == ".XLIST") {
            say("the directive of the M80 dialect it uses");
            return Dialect::M80;
        }
        if (u == "MACLIB") {
            say("MACLIB");
            return Dialect::Cpm;
        }
        // The directive's word stands alone (a macro's "name&n:" is no NAME).
        const bool alone = f.operands.empty() || !f.gap.empty();
        if ((u == "NAME" || u == "PUBLIC" || u == "EXTRN") && alone) {
            say("NAME, PUBLIC or EXTRN");
            return Dialect::Asm80;
        }
    }
    say("no other dialect's sign; the CP/M dialect is the common ground");
    return Dialect::Cpm;
}

PortResult portSource(const std::string& inputPath, const std::string& text, const std::string& outputName,
                      std::optional<Dialect> dialect, const FileReader& reader, const ReservedTest& reserved)
{
    PortResult res;
    if (dialect) {
        res.dialect = *dialect;
    } else {
        res.dialect = detectDialect(text, &res.dialectReason);
    }
    Porter p(res.dialect, reader, reserved, res);
    p.run(inputPath, text, outputName);
    return res;
}

}  // namespace port
