// The page's way into zavro-port: a source written for another assembler,
// with the files it includes (the files of the last zavroAddFile calls),
// converted into zavro's language and checked by assembling it, as the
// command does.  The functions are listed with the assembler's at the top
// of zavro_web.cpp.
#include <emscripten/emscripten.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/check/assembly.h"
#include "port/converter.h"
#include "port/detect.h"
#include "port/dialects/registry.h"
#include "port/zavro/language.h"
#include "port/zilog/zilog.h"
#include "web_session.h"

namespace {

struct Conversion {
    std::unique_ptr<port::ZavroLanguage> zavro;
    std::string json;
    port::PortResult result;
};

Conversion& conversion()
{
    static Conversion c;
    return c;
}

void problems(web::Json& j, const char* key, const std::vector<port::Problem>& list)
{
    j.array(key, list, [&j](const port::Problem& p) {
        j.object([&] {
            j.field("file", p.file);
            j.field("line", p.line);
            j.field("reason", p.reason);
        });
    });
}

// The folder part of a path, with its "/".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void strings(web::Json& j, const char* key, const std::vector<std::string>& list)
{
    j.array(key, list, [&j](const std::string& s) { j.value(s); });
}

// How a dialect writes a line, as the editor colours it: the fields of its
// description that cut a line into names, numbers, strings, comments and
// operators, and its words.
void dialectSyntax(web::Json& j, const port::Dialect& d)
{
    j.field("nameStart", d.nameStart);
    j.field("namePart", d.namePart);
    j.field("dollarStartsName", d.dollarStartsName ? 1 : 0);
    j.field("dollarInNumbers", d.dollarIgnored || d.dollarInNumbersIgnored ? 1 : 0);
    j.array("prefixes", d.prefixes, [&j](const port::RadixMark& m) {
        j.object([&] {
            j.field("mark", m.mark);
            j.field("radix", m.radix);
            j.field("operatorAfterValue", m.operatorAfterValue ? 1 : 0);
        });
    });
    j.field("quotes", d.quotes);
    j.field("doubledQuote", d.doubledQuote ? 1 : 0);
    j.field("escapes", d.escapes.empty() ? 0 : 1);
    j.field("commentLineStart", d.commentLineStart);
    j.field("lineLength", d.lineLength);
    j.array("lineRules", d.lineRules, [&j](const port::LineRule& r) {
        j.object([&] {
            j.field("start", r.start);
            j.field("next", r.next);
            j.field("thenAlnum", r.thenAlnum ? 1 : 0);
            j.field("thenNoName", r.thenNoName ? 1 : 0);
            j.field("controls", r.action == port::LineAction::Controls ? 1 : 0);
        });
    });
    j.field("separator", d.separator == 0 ? std::string() : std::string(1, d.separator));
    j.field("directivePrefix", d.directivePrefix);
    j.field("locationSymbols", d.locationSymbols);
    j.field("positionalParameter", d.positionalParameter);
    j.field("columnOneLabels", d.columnOne != port::ColumnOne::AsAnywhere ? 1 : 0);
    j.field("columnOneAlwaysLabel", d.columnOne == port::ColumnOne::Label ? 1 : 0);
    j.field("indentedLabelsNeedColon", d.indentedLabelsNeedColon ? 1 : 0);
    strings(j, "symbols", d.symbols);
    std::vector<std::string> directives, labelWords, commentBlockWords, operators, constants;
    for (const auto& [name, value] : d.predefined)
        constants.push_back(name);
    for (const port::DirectiveSpelling& s : d.directives) {
        directives.push_back(s.word);
        if (s.meaning == port::Meaning::Equ || s.meaning == port::Meaning::Set ||
            (s.meaning == port::Meaning::Macro && !d.macroNameAfterDirective))
            labelWords.push_back(s.word);
        if (s.meaning == port::Meaning::CommentBlock)
            commentBlockWords.push_back(s.word);
    }
    for (const port::OperatorLevel& level : d.levels)
        for (const auto* list : {&level.binary, &level.prefix})
            for (const port::OperatorSpelling& o : *list)
                if (!o.spelling.empty() && std::isalpha(static_cast<unsigned char>(o.spelling[0])))
                    operators.push_back(o.spelling);
    strings(j, "directives", directives);
    strings(j, "labelWords", labelWords);
    strings(j, "commentBlockWords", commentBlockWords);
    strings(j, "operators", operators);
    strings(j, "constants", constants);
    j.field("zilog", port::readsZilog(d) ? 1 : 0);
}

std::string dialectsDocument()
{
    web::Json j;
    j.open('{');
    j.field("common", port::commonGround().name);
    strings(j, "zilogMnemonics", port::zilogMnemonicWords());
    strings(j, "zilogOperands", port::zilogOperandWords());
    const auto all = port::allDialects();
    j.array("dialects", all, [&j](const port::Dialect* d) {
        j.object([&] {
            j.field("name", d->name);
            j.field("title", d->displayName);
            j.key("syntax");
            j.object([&] { dialectSyntax(j, *d); });
        });
    });
    j.close('}');
    return std::move(j.text);
}

}  // namespace

extern "C" {

// The dialects as a JSON document, for the dialect menu and the editor's
// colours of a file marked with one (its fields are listed at the top of
// zavro_web.cpp).
EMSCRIPTEN_KEEPALIVE const char* zavroPortDialects()
{
    static std::string text;
    if (text.empty())
        text = dialectsDocument();
    return text.c_str();
}

// The name of the dialect that zavro-port's guess (--from auto) takes for
// the text: the first line that shows a dialect's sign decides, else the
// dialects' common ground.  "" without a definition file.
EMSCRIPTEN_KEEPALIVE const char* zavroPortDetect(const char* data, size_t size)
{
    Conversion& c = conversion();
    if (!c.zavro)
        c.zavro = std::make_unique<port::ZavroLanguage>(web::session().definitions);
    static std::string name;
    name.clear();
    if (c.zavro->loaded()) {
        std::string reason;
        name = port::detectDialect(std::string(data, size), *c.zavro, &reason).name;
    }
    return name.c_str();
}

// Converts the file `input` of the files added (dialect: a name of
// zavroPortDialects, or "auto"), naming the converted main file `output`,
// and assembles the result with the arguments added (the options after the
// file name).  Returns the exit code the command would: 0 clean, 1 with
// refused lines or zavro's errors, 2 when nothing could be converted (an
// unknown dialect, a missing input, no definition file); the document of
// zavroPortResult() tells the rest.
EMSCRIPTEN_KEEPALIVE int zavroPort(const char* input, const char* dialectName, const char* output)
{
    Conversion& c = conversion();
    web::Session& s = web::session();
    c.json.clear();
    c.result = port::PortResult();
    const std::string from = dialectName;
    const port::Dialect* dialect = from == "auto" ? nullptr : port::findDialect(from);
    auto text = s.input.files.find(input);
    if ((from != "auto" && dialect == nullptr) || text == s.input.files.end())
        return 2;
    if (!c.zavro)
        c.zavro = std::make_unique<port::ZavroLanguage>(s.definitions);
    if (!c.zavro->loaded())
        return 2;
    const std::string folder = folderOf(input);
    c.result = port::portSource(
        input, text->second, output, dialect,
        [&s](const std::string& path) -> std::optional<std::string> {
            auto f = s.input.files.find(path);
            if (f == s.input.files.end())
                return std::nullopt;
            return f->second;
        },
        *c.zavro);
    port::ZavroRun run;
    run.options = s.input.arguments;
    port::checkWithZavro(c.result, *c.zavro, run);
    const port::PortResult& r = c.result;

    web::Json j;
    j.open('{');
    j.field("dialect", r.dialect ? r.dialect->name : std::string());
    j.field("dialectName", r.dialect ? r.dialect->displayName : std::string());
    j.field("dialectReason", r.dialectReason);
    j.array("files", r.files, [&](const port::OutputFile& f) {
        j.object([&] {
            j.field("name", folder + f.name);
            j.field("size", f.text.size());
        });
    });
    problems(j, "problems", r.problems);
    problems(j, "zavroProblems", r.zavroProblems);
    j.field("renames", r.renames.size());
    j.field("linesRead", r.linesRead);
    j.field("linesChanged", r.linesChanged);
    j.field("assembled", r.assembled ? 1 : 0);
    j.field("zavroExitCode", r.zavroExitCode);
    j.close('}');
    c.json = std::move(j.text);
    return r.problems.empty() && r.zavroProblems.empty() && r.assembled ? 0 : 1;
}

EMSCRIPTEN_KEEPALIVE const char* zavroPortResult()
{
    return conversion().json.c_str();
}

// The text of the i-th converted file of the last conversion.
EMSCRIPTEN_KEEPALIVE const char* zavroPortFileData(int i)
{
    const auto& files = conversion().result.files;
    return i >= 0 && static_cast<size_t>(i) < files.size() ? files[static_cast<size_t>(i)].text.data() : "";
}

EMSCRIPTEN_KEEPALIVE size_t zavroPortFileSize(int i)
{
    const auto& files = conversion().result.files;
    return i >= 0 && static_cast<size_t>(i) < files.size() ? files[static_cast<size_t>(i)].text.size() : 0;
}

}  // extern "C"
