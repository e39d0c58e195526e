// Macro definitions, repeat blocks and expansions.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "port/limits.h"
#include "port/messages.h"
#include "port/read/arguments.h"
#include "port/read/reader.h"

namespace port {

namespace {

bool opensBlock(Meaning m)
{
    return m == Meaning::Macro || m == Meaning::Rept || m == Meaning::Irp || m == Meaning::Irpc ||
           m == Meaning::While;
}

}  // namespace

// MACRO, REPT, IRP or IRPC at lines[i]: the body runs to its ENDM, blocks
// nested in it included.
Reader::Flow Reader::block(const std::vector<SrcLine>& lines, size_t& i, const Fields& f, Meaning m, int out,
                           bool top)
{
    const SrcLine& l = lines[i];
    int depth = 0;
    size_t j = i + 1;
    for (; j < lines.size(); ++j) {
        const Meaning o = meaningOfLine(lines[j].text);
        if (opensBlock(o))
            ++depth;
        else if (o == Meaning::EndMacro && depth-- == 0)
            break;
    }
    if (j >= lines.size()) {
        refuse(out, l, formatted(msg::BLOCK_WITHOUT_END, f.op.c_str()));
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
    if (m == Meaning::Macro) {
        // A definition that is refused has its line marked; its body stays
        // as comments all the same.
        const bool defined = defineMacro(f, l, std::move(body), out);
        for (size_t k = defined ? first : first + 1; k <= j; ++k)
            comment(out, lines[k], top);
        return Flow::Normal;
    }
    // A repeat block: the opening line (and its label) stand for the expansion.
    if (!f.label.empty())
        label(f, l, out);
    for (size_t k = first; k <= j; ++k)
        comment(out, lines[k], top);
    Flow r = repeat(f, m, l, body, out);
    return r == Flow::Abort ? r : Flow::Normal;
}

bool Reader::defineMacro(const Fields& f, const SrcLine& l, std::vector<SrcLine> body, int out)
{
    std::string name = f.label;
    Macro m;
    if (d_.macroNameAfterDirective) {
        // ".MACRO name": the arguments are reached by position.
        const size_t k = skipBlanks(f.operands, 0);
        name = k < f.operands.size() && f.operands[k].kind == TokKind::Name ? f.operands[k].text : std::string();
        // "NAME .MACRO" names it before the directive.
        if (name.empty() && k >= f.operands.size()) {
            name = f.label;
        } else if (!name.empty() && !trim(joinTokens(f.operands, k + 1)).empty()) {
            refuse(out, l, formatted(msg::PARAMETERS_AFTER_NAME, f.op.c_str()));
            return false;
        }
    } else if (auto params = splitArguments(joinTokens(f.operands), d_)) {
        for (const std::string& p : *params) {
            std::string param = p, byDefault;
            if (d_.parameterDefaults) {
                // {EXPAND} and its like say how the expansion is listed;
                // one keeps the labels of its expansions global.
                if (!p.empty() && p.front() == '{') {
                    m.globalLabels = m.globalLabels || isGlobalLabelsOption(p);
                    continue;
                }
                const size_t eq = p.find('=');
                if (eq != std::string::npos) {
                    param = trim(p.substr(0, eq));
                    byDefault = trim(p.substr(eq + 1));
                }
            }
            m.params.push_back(upper(param));
            m.defaults.push_back(byDefault);
        }
    }
    if (name.empty()) {
        refuse(out, l, msg::MACRO_WITHOUT_NAME);
        return false;
    }
    if (maybe()) {
        refuse(out, l, msg::MACRO_UNDER_CONDITION);
        return false;
    }
    m.body = std::move(body);
    macros_[nameKey(name, d_)] = std::move(m);
    return true;
}

Reader::Flow Reader::repeat(const Fields& f, Meaning m, const SrcLine& l, const std::vector<SrcLine>& body, int out)
{
    if (m == Meaning::While)
        return whileBody(f, l, body, out);
    std::vector<Names> rounds;
    if (m == Meaning::Rept) {
        std::string why;
        auto count = value(f.operands, &why);
        if (!count) {
            refuse(out, l, why.empty() ? std::string(msg::COUNT_NOT_KNOWN)
                                       : formatted(msg::COUNT_NOT_KNOWN_BECAUSE, why.c_str()));
            return Flow::Normal;
        }
        if (*count > 0 && refusedUnderCondition(out, l, "REPT"))
            return Flow::Normal;
        // More rounds than statements may be expanded come to the bound anyway.
        rounds.resize(static_cast<size_t>(std::clamp<int64_t>(*count, 0, EXPANDED_STATEMENTS_MAX + 1)));
        return repeatBody(body, rounds, out);
    }
    const std::string ops = joinTokens(f.operands);
    const size_t comma = ops.find(',');
    if (comma == std::string::npos) {
        refuse(out, l, formatted(msg::LIST_EXPECTED, f.op.c_str()));
        return Flow::Normal;
    }
    const std::string param = upper(trim(ops.substr(0, comma)));
    const std::string list = withoutBrackets(trim(ops.substr(comma + 1)), d_);
    if (refusedUnderCondition(out, l, f.op))
        return Flow::Normal;
    bool globalLabels = false;
    if (m == Meaning::Irp) {
        auto items = splitArguments(list, d_);
        if (!items) {
            refuse(out, l, msg::LIST_NOT_BALANCED);
            return Flow::Normal;
        }
        for (const std::string& it : *items) {
            if (d_.parameterDefaults && !it.empty() && it.front() == '{')
                globalLabels = globalLabels || isGlobalLabelsOption(it);
            else
                rounds.push_back({{param, it}});
        }
    } else {
        std::string chars = list;
        if (d_.irpcStrings && chars.size() >= 2 && d_.quotes.find(chars[0]) != std::string::npos &&
            chars.back() == chars[0])
            chars = stringChars(chars, d_);
        if (chars.empty())
            rounds.push_back({{param, ""}});
        for (char c : chars)
            rounds.push_back({{param, std::string(1, c)}});
    }
    return repeatBody(body, rounds, out, globalLabels);
}

// WHILE cond: the body again as long as cond, known anew before each round,
// is true.
Reader::Flow Reader::whileBody(const Fields& f, const SrcLine& l, const std::vector<SrcLine>& body, int out)
{
    if (refusedUnderCondition(out, l, f.op))
        return Flow::Normal;
    if (!nest(out, &l))
        return Flow::Abort;
    Flow result = Flow::Normal;
    const std::vector<std::string> locals = localNames(body);
    for (long round = 0;; ++round) {
        std::string why;
        auto v = value(f.operands, &why);
        if (!v) {
            refuse(out, l, why.empty() ? formatted(msg::CONDITION_NOT_KNOWN, f.op.c_str())
                                       : formatted(msg::CONDITION_NOT_KNOWN_BECAUSE, f.op.c_str(), why.c_str()));
            break;
        }
        if (*v == 0)
            break;
        if (round >= EXPANDED_STATEMENTS_MAX) {
            refuse(out, l, formatted(msg::EXPANSION_TOO_LONG, EXPANDED_STATEMENTS_MAX));
            aborted_ = true;
            result = Flow::Abort;
            break;
        }
        const size_t problems = c_.result.problems.size();
        Flow r = expand(body, {}, locals, l, out, false);
        if (r == Flow::Abort)
            result = r;
        if (r != Flow::Normal)
            break;
        // A round with a line not converted may not change what the
        // condition tests: the block is not repeated further.
        if (c_.result.problems.size() > problems) {
            refuse(out, l, formatted(msg::REPEAT_STOPPED, f.op.c_str()));
            break;
        }
    }
    --nesting_;
    return result;
}

Reader::Flow Reader::repeatBody(const std::vector<SrcLine>& body, const std::vector<Names>& rounds, int out,
                                bool globalLabels)
{
    if (!nest(out, body.empty() ? nullptr : &body[0]))
        return Flow::Abort;
    Flow result = Flow::Normal;
    const std::vector<std::string> locals = localNames(body);
    const SrcLine at = body.empty() ? SrcLine{"", -1, 0} : body[0];
    for (const Names& names : rounds) {
        Flow f = expand(body, names, locals, at, out, globalLabels);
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

Reader::Flow Reader::expandMacro(const std::string& key, const Fields& f, const SrcLine& l, int out, bool top)
{
    if (maybe()) {
        refuse(out, l, msg::CALL_UNDER_CONDITION);
        return Flow::Normal;
    }
    auto args = splitArguments(joinTokens(f.operands), d_);
    if (!args) {
        refuse(out, l, msg::ARGUMENTS_NOT_BALANCED);
        return Flow::Normal;
    }
    const Macro& m = macros_.at(key);
    Names names;
    std::vector<std::string> locals = localNames(m.body);
    if (!macroArguments(m, *args, names, locals, l, out))
        return Flow::Normal;
    if (!f.label.empty()) {
        define(nameKey(f.label, d_), std::nullopt);
        emit(out, Kind::Convert, f.label + (f.colon ? ":" : "") + "\t;" + f.op + f.gap + joinTokens(f.operands), l);
    } else {
        comment(out, l, top);
    }
    if (!nest(out, &l))
        return Flow::Abort;
    // Copy the body: a nested definition may replace this macro meanwhile.
    const std::vector<SrcLine> body = m.body;
    Flow r = expand(body, names, locals, l, out, m.globalLabels);
    --nesting_;
    return r == Flow::Abort ? r : Flow::Normal;
}

Reader::Flow Reader::expand(const std::vector<SrcLine>& body, const Names& names,
                            const std::vector<std::string>& locals, const SrcLine& at, int out, bool globalLabels)
{
    const Scope base = scope();
    std::vector<SrcLine> expanded = substitute(body, names, locals, at);
    if (!globalLabels)
        scopeNames(expanded);
    const Flow r = processLines(expanded, out, false);
    leave(base);
    return r;
}

bool Reader::nest(int out, const SrcLine* at)
{
    if (++nesting_ <= NESTING_MAX)
        return true;
    --nesting_;
    if (at != nullptr)
        refuse(out, *at, msg::NESTED_TOO_DEEPLY);
    aborted_ = true;
    return false;
}

// The LOCAL names of a body (not those of blocks nested in it).
std::vector<std::string> Reader::localNames(const std::vector<SrcLine>& body) const
{
    std::vector<std::string> names;
    int depth = 0;
    for (const SrcLine& b : body) {
        const Fields f = fieldsOf(b.text);
        const Meaning o = meaningOf(d_, f.op);
        if (opensBlock(o)) {
            ++depth;
        } else if (o == Meaning::EndMacro) {
            --depth;
        } else if (o == Meaning::Local && depth == 0) {
            if (auto locals = splitArguments(joinTokens(f.operands), d_))
                for (const std::string& n : *locals)
                    names.push_back(upper(n));
        }
    }
    return names;
}

std::vector<SrcLine> Reader::substitute(const std::vector<SrcLine>& body, const Names& names,
                                        const std::vector<std::string>& locals, const SrcLine& at)
{
    Names all = names;
    // LOCAL names get a new spelling in every expansion, and so does the
    // expansion's own mark (%%M).
    auto fresh = [this] {
        char buf[64];
        std::snprintf(buf, sizeof buf, d_.localNameFormat.c_str(), ++localCounter_);
        return std::string(buf);
    };
    for (const std::string& n : locals)
        all[n] = fresh();
    if (!d_.positionalParameter.empty())
        all[d_.positionalParameter + "M"] = fresh();
    std::vector<SrcLine> out;
    for (const SrcLine& b : body)
        out.push_back({substituteLine(b.text, all), at.file, at.line});
    return out;
}

// The arguments of a call for the parameters of the macro: by position
// (%%1 where the dialect numbers them), by name where the dialect allows
// NAME=value, else the parameter's default; a %expr argument passes the
// value; the parameters that stand for LOCAL names join `locals`.  False,
// with the line refused, when a value is not known.
bool Reader::macroArguments(const Macro& m, const std::vector<std::string>& args, Names& names,
                            std::vector<std::string>& locals, const SrcLine& l, int out)
{
    const bool numbered = !d_.positionalParameter.empty();
    std::vector<std::string> given = m.defaults;
    given.resize(m.params.size());
    size_t position = 0;
    for (size_t k = 0; k < args.size(); ++k) {
        std::string a = args[k];
        // The parameter it is for: its number, the one it names, or the next.
        std::string* target = nullptr;
        const size_t eq = d_.parameterDefaults ? a.find('=') : std::string::npos;
        auto named = eq == std::string::npos ? m.params.end()
                                             : std::find(m.params.begin(), m.params.end(), upper(trim(a.substr(0, eq))));
        if (numbered) {
            target = &names[std::to_string(k + 1)];
        } else if (named != m.params.end()) {
            target = &given[static_cast<size_t>(named - m.params.begin())];
            a = trim(a.substr(eq + 1));
        } else if (position < given.size()) {
            // An empty argument leaves the default.
            if (!(a.empty() && d_.parameterDefaults))
                target = &given[position];
            ++position;
        }
        if (target == nullptr)
            continue;
        if (!a.empty() && a[0] == '%') {
            std::string why;
            auto v = value(tokenize(a.substr(1), d_), &why);
            if (!v) {
                refuse(out, l, formatted(msg::ARGUMENT_NOT_KNOWN, a.c_str()));
                return false;
            }
            a = std::to_string(*v);
        }
        *target = a;
    }
    for (size_t k = 0; k < m.params.size(); ++k) {
        // A parameter of Dialect::localParameterStart given no argument is
        // a LOCAL name.
        const std::string& start = d_.localParameterStart;
        if (!numbered && k >= args.size() && !start.empty() && m.params[k].compare(0, start.size(), start) == 0)
            locals.push_back(m.params[k]);
        else
            names[m.params[k]] = given[k];
    }
    if (!d_.allArgumentsName.empty()) {
        std::string all;
        for (size_t k = 0; k < args.size(); ++k)
            all += (k > 0 ? "," : "") + args[k];
        names[upper(d_.allArgumentsName)] = all;
    }
    if (!d_.argumentCountName.empty())
        names[upper(d_.argumentCountName)] = std::to_string(std::max(args.size(), m.params.size()));
    return true;
}

// The option in braces (Dialect::globalLabelsOption) that keeps the labels
// of a macro's or IRP's expansions global.
bool Reader::isGlobalLabelsOption(const std::string& option) const
{
    return !d_.globalLabelsOption.empty() && option.size() >= 2 && option.back() == '}' &&
           upper(trim(option.substr(1, option.size() - 2))) == upper(d_.globalLabelsOption);
}

// Where the dialect keeps the labels of an expansion to itself: each label
// that a line of the expansion defines (not in the blocks nested in it; not
// the names of EQU, SET and the like, which stay global) takes the
// expansion's own spelling on every line of it.
void Reader::scopeNames(std::vector<SrcLine>& lines)
{
    if (d_.scopedNameFormat.empty())
        return;
    std::map<std::string, std::string> own;  // key -> the expansion's spelling
    const int number = ++localCounter_;
    int depth = 0;
    for (const SrcLine& l : lines) {
        const Fields f = fieldsOf(l.text);
        const Meaning m = meaningOf(d_, f.op);
        if (opensBlock(m) && depth++ > 0)
            continue;
        if (m == Meaning::EndMacro) {
            --depth;
            continue;
        }
        if (depth == 0 && !f.label.empty() && m != Meaning::Macro && m != Meaning::Equ && m != Meaning::Set &&
            own.count(nameKey(f.label, d_)) == 0) {
            char buf[256];
            std::snprintf(buf, sizeof buf, d_.scopedNameFormat.c_str(), f.label.substr(0, 200).c_str(), number);
            own[nameKey(f.label, d_)] = buf;
            c_.madeNames.insert(nameKey(buf, d_));
        }
    }
    if (own.empty())
        return;
    for (SrcLine& l : lines) {
        // The name an EQU or SET defines stays global even where a label of
        // the expansion has its spelling; its value reads the label.
        const Meaning m = meaningOf(d_, fieldsOf(l.text).op);
        bool first = m == Meaning::Equ || m == Meaning::Set;
        std::string text;
        for (const Token& t : tokenize(l.text, d_)) {
            auto it = t.kind == TokKind::Name && !first ? own.find(nameKey(t.text, d_)) : own.end();
            if (t.kind != TokKind::Space)
                first = false;
            text += it != own.end() ? it->second : t.text;
        }
        l.text = text;
    }
}

std::string Reader::substituteLine(const std::string& line, const Names& names) const
{
    std::string text = line;
    if (!d_.positionalParameter.empty()) {
        // %%1 .. %%9: the arguments by position, wherever they are written.
        const std::string& mark = d_.positionalParameter;
        std::string replaced;
        size_t k = 0;
        while (k < text.size()) {
            const char after = k + mark.size() < text.size() ? text[k + mark.size()] : '\0';
            if (text.compare(k, mark.size(), mark) == 0 && std::isdigit(static_cast<unsigned char>(after))) {
                auto it = names.find(std::string(1, after));
                replaced += it != names.end() ? it->second : std::string();
                k += mark.size() + 1;
                continue;
            }
            if (text.compare(k, mark.size(), mark) == 0 && (after == 'M' || after == 'm') &&
                names.count(mark + "M") != 0) {
                replaced += names.at(mark + "M");
                k += mark.size() + 1;
                continue;
            }
            replaced += text[k++];
        }
        text = replaced;
    }
    std::string out;
    const std::string& join = d_.macroJoin;
    for (const Token& t : tokenize(text, d_)) {
        if (t.kind == TokKind::Name && d_.wordParameters) {
            out += substituteWords(t.text, names, false);
        } else if (t.kind == TokKind::Name) {
            auto it = names.find(upper(t.text));
            out += it != names.end() ? it->second : t.text;
        } else if (t.kind == TokKind::Punct && !join.empty() && t.text == join) {
            continue;
        } else if (t.kind == TokKind::Comment) {
            if (!(d_.dropsDoubleComments && t.text.compare(0, 2, ";;") == 0))
                out += t.text;
        } else if (t.kind == TokKind::String && d_.wordParameters) {
            out += substituteWords(t.text, names, true);
        } else if (t.kind == TokKind::String && !join.empty() && t.text.find(join) != std::string::npos) {
            out += substituteInString(t.text, names);
        } else {
            out += t.text;
        }
    }
    return out;
}

// Dialect::wordParameters: each run of letters and digits that names a
// parameter is replaced, in a string only where it is written in upper case.
std::string Reader::substituteWords(const std::string& text, const Names& names, bool inString) const
{
    std::string out;
    size_t k = 0;
    while (k < text.size()) {
        if (std::isalnum(static_cast<unsigned char>(text[k])) == 0) {
            out += text[k++];
            continue;
        }
        size_t e = k;
        while (e < text.size() && std::isalnum(static_cast<unsigned char>(text[e])) != 0)
            ++e;
        const std::string word = text.substr(k, e - k);
        auto it = names.find(inString ? word : upper(word));
        out += it != names.end() && std::isdigit(static_cast<unsigned char>(word[0])) == 0 ? it->second : word;
        k = e;
    }
    return out;
}

// A parameter is replaced inside a string where an "&" joins it to the text
// before or after it ('&C', 'X&N&Y').
std::string Reader::substituteInString(const std::string& s, const Names& names) const
{
    auto isStart = [](unsigned char ch) { return std::isalpha(ch) || ch == '?' || ch == '@' || ch == '_'; };
    auto isPart = [](unsigned char ch) { return std::isalnum(ch) || ch == '?' || ch == '@' || ch == '_' || ch == '$'; };
    std::string out;
    size_t k = 0;
    while (k < s.size()) {
        const bool amp = s[k] == '&';
        const size_t start = amp ? k + 1 : k;
        if (start < s.size() && isStart(static_cast<unsigned char>(s[start])) &&
            (amp || k == 0 || !isPart(static_cast<unsigned char>(s[k - 1])))) {
            size_t e = start;
            while (e < s.size() && isPart(static_cast<unsigned char>(s[e])))
                ++e;
            auto it = names.find(upper(s.substr(start, e - start)));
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
    return out;
}

}  // namespace port
