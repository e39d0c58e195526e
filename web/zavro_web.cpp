// The page's way into the assembler: one run of zavro::assemble, in memory,
// with the same definition file as the command-line program, on the files
// and arguments the page hands over.  This comment is the list of what
// crosses between this module and the page's script (page/page.js).
//
// Functions (exported with a leading underscore; texts are UTF-8, names
// NUL-terminated, data given with its size):
//   zavroSetDefinitions(data, size)   the text of 8085.defs, kept for every later run
//   zavroReset()                      forgets the files, arguments and results of the last run
//   zavroAddFile(name, data, size)    a file of the run (the program, an include file)
//   zavroAddArgument(text)            one argument of the command line after the program name
//   zavroRun() -> exit code           runs the assembler: 0, 4 (errors reported) or 1 (fatal)
//   zavroResult() -> text             the run as a JSON document (below), NUL-terminated
//   zavroOutputData(n), zavroOutputSize(n)
//                                     the bytes of output n: 0 the console (standard output),
//                                     1 the error stream, 2 + i the i-th entry of "files"
//   zavroPredefinedNames() -> text    the words the assembler knows before the first source
//                                     line, for the editor's colours: one line each, the
//                                     symbol type's number (1 mnemonic, 2 directive, 3
//                                     operator, 5 constant, 11 segment), a blank and the
//                                     name; mnemonics as the definition file spells them
//                                     (register forms joined: MOVA,B), the words read in
//                                     front of a term (HIGH, LOW, NOT) as operators;
//                                     NUL-terminated, readable until the next call
//
// The simulator (machine_web.cpp), one machine at a time, loaded with an
// object file:
//   zavroMachineLoad(cpu, cpm, data, size, format, address) -> 0, or 1 with
//                                     zavroMachineError() -> text: cpu 0 the 8080, 1 the 8085;
//                                     cpm 1 a CP/M program, 0 a board (console on an 8251 at
//                                     10H/11H); format 0 Intel HEX, 1 binary image at address,
//                                     2 S-records
//   zavroMachineGo(what, budget) -> reason
//                                     what 0 run for budget states, 1 one step, 2 step over;
//                                     reason 0 budget used (call again), 1 stepped, 2 breakpoint,
//                                     3 waits for input, 4 halted, 5 ended, 6 a CP/M call not
//                                     provided, 7 no instruction at PC, 8 stopped; -1 no machine
//   zavroMachineState() -> text       registers, flags, states, interrupts and the instruction
//                                     at PC as a JSON document (its fields: machine_web.cpp)
//   zavroMachineMemory() -> pointer   the 64 KiB of memory, read in place
//   zavroMachineOutput() -> text      what the program wrote since the last call
//   zavroMachineInput(data, size)     console input (a line feed is the Enter key)
//   zavroMachineBreakpoint(address, on), zavroMachineClearBreakpoints()
//   zavroMachineInterrupt(which, rst) -> taken
//                                     0 TRAP, 1 RST 7.5, 2 RST 6.5, 3 RST 5.5, 4 INTR
//   zavroMachineSetRegister(name, value) -> 1, or 0 for no such register or a value too large
//                                     A F B C D E H L a byte; BC DE HL SP PC a word
//   zavroMachineSetMemory(address, data, size)
//                                     bytes written from address on (wrapping)
//
// zavro-port (port_web.cpp), on the files and arguments added as for a run:
//   zavroPortDialects() -> text       the dialects as JSON: common (the name of the one a
//                                     source without a sign is read as), zilogMnemonics and
//                                     zilogOperands (the Z80's words), dialects [{name, title,
//                                     syntax}]; syntax: how the editor cuts a line of the
//                                     dialect (its description's nameStart, namePart,
//                                     dollarStartsName, dollarInNumbers, prefixes [{mark,
//                                     radix, operatorAfterValue}], quotes, doubledQuote,
//                                     escapes, commentLineStart, lineLength, lineRules
//                                     [{start, next, thenAlnum, thenNoName, controls}],
//                                     separator, directivePrefix, locationSymbols,
//                                     positionalParameter, columnOneLabels,
//                                     columnOneAlwaysLabel, indentedLabelsNeedColon,
//                                     symbols), its words (directives, labelWords: those
//                                     whose line names its label, commentBlockWords,
//                                     operators, constants: its predefined names) and zilog
//                                     (1: it reads Zilog mnemonics)
//   zavroPortDetect(data, size) -> text
//                                     the name of the dialect --from auto takes for the text
//   zavroPort(input, dialect, output) -> exit code
//                                     converts the file input ("auto" or a dialect's name),
//                                     the converted main file called output, and assembles
//                                     the result with the arguments: 0 clean, 1 refused lines
//                                     or zavro's errors, 2 nothing converted
//   zavroPortResult() -> text         JSON: dialect, dialectName, dialectReason, files
//                                     [{name, size}] (the converted main file first),
//                                     problems and zavroProblems [{file, line, reason}] (the
//                                     source's lines), renames, linesRead, linesChanged,
//                                     assembled, zavroExitCode
//   zavroPortFileData(i), zavroPortFileSize(i)
//                                     the text of the i-th converted file
//
// Results stay readable until the next zavroReset.  The page has no
// environment: no options come from ZAVRO.
//
// The JSON document of zavroResult:
//   exitCode       number
//   sourceFile, listingFile, objectFile
//                  the names the run built from the first file argument
//   objectFormat   "hex", "bin" or "mot"
//   files          [{name, size}]: the files the run wrote, in the order written
//                  (object file, then listing); their bytes are outputs 2, 3
//   sources        [name]: the files read, [0] the program; "lines" refer to them by index
//   diagnostics    [{file, line, message, text, pass, severity, consoleOffset, listingOffset}]:
//                  every report in order.  file and line: where it belongs ("" and 0 for a
//                  report outside the source); message: its name in the message catalogue
//                  (LABEL_UNDEFINED, ...); text: the formatted message; pass: 1, 2 (0 at
//                  start-up, 3 at the end); severity: "error", "warning", "fatal" or "notice";
//                  consoleOffset, listingOffset: the byte offset at which its line begins in
//                  output 0 and in the listing file, or -1 where it was not written
//   diagnosticsOmitted, linesOmitted
//                  reports and lines beyond what a run keeps (see support/run_facts.h)
//   segments       [{name, number, base, size}]: the segments that hold bytes
//   loads          [{address, count}]: the addresses that received bytes in the object
//                  file (after the load offset), sorted and joined
//   lines          [[source, line, address, count, flags]]: each statement of pass 2 in the
//                  order of the listing: the address its row shows, the code bytes it placed;
//                  flags 1: the address is a value (EQU), 2: the listing shows the row
#include <emscripten/emscripten.h>

#include <string>
#include <utility>

#include "driver/language_facts.h"
#include "driver/run.h"
#include "support/FileSystem.h"
#include "web_session.h"

namespace {

using web::Json;
using web::kDefinitionPath;
using web::session;
using web::Session;

const char* severityName(zavro::Severity s)
{
    switch (s) {
    case zavro::Severity::ERROR:
        return "error";
    case zavro::Severity::WARNING:
        return "warning";
    case zavro::Severity::FATAL:
        return "fatal";
    case zavro::Severity::NOTICE:
        return "notice";
    }
    return "error";
}

std::string resultDocument(const zavro::RunResult& r)
{
    static const char* const kFormats[] = {"hex", "bin", "mot"};
    Json j;
    j.open('{');
    j.field("exitCode", r.exitCode);
    j.field("sourceFile", r.sourceFile);
    j.field("listingFile", r.listingFile);
    j.field("objectFile", r.objectFile);
    j.field("objectFormat", kFormats[r.objectFormat < 3 ? r.objectFormat : 0]);
    j.array("files", r.files, [&j](const zavro::OutputFile& f) {
        j.object([&] {
            j.field("name", f.name);
            j.field("size", f.bytes.size());
        });
    });
    j.array("sources", r.facts.sources, [&j](const std::string& s) { j.value(s); });
    j.array("diagnostics", r.facts.diagnostics, [&j](const zavro::Diagnostic& d) {
        j.object([&] {
            j.field("file", d.file);
            j.field("line", d.line);
            j.field("message", messageName(d.message));
            j.field("text", d.text);
            j.field("pass", d.pass);
            j.field("severity", severityName(d.severity));
            j.field("consoleOffset", d.consoleOffset);
            j.field("listingOffset", d.listingOffset);
        });
    });
    j.field("diagnosticsOmitted", r.facts.diagnosticsOmitted);
    j.field("linesOmitted", r.facts.linesOmitted);
    j.array("segments", r.facts.segments, [&j](const zavro::SegmentFacts& s) {
        j.object([&] {
            j.field("name", s.name);
            j.field("number", s.number);
            j.field("base", s.base);
            j.field("size", s.size);
        });
    });
    j.array("loads", r.facts.loads, [&j](const zavro::LoadRange& l) {
        j.object([&] {
            j.field("address", l.address);
            j.field("count", l.count);
        });
    });
    j.array("lines", r.facts.lines, [&j](const zavro::LineFacts& l) {
        j.open('[');
        for (long long v : {static_cast<long long>(l.source), static_cast<long long>(l.line),
                            static_cast<long long>(l.address), static_cast<long long>(l.count),
                            static_cast<long long>((l.value ? 1 : 0) | (l.listed ? 2 : 0))})
            j.value(v);
        j.close(']');
    });
    j.close('}');
    return std::move(j.text);
}

const std::string& output(int which)
{
    Session& s = session();
    if (which == 0)
        return s.result.console;
    if (which == 1)
        return s.result.errors;
    const size_t file = static_cast<size_t>(which - 2);
    return which >= 2 && file < s.result.files.size() ? s.result.files[file].bytes : s.none;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void zavroSetDefinitions(const char* data, size_t size)
{
    session().definitions.assign(data, size);
}

EMSCRIPTEN_KEEPALIVE void zavroReset()
{
    Session& s = session();
    s.input = zavro::RunInput();
    s.result = zavro::RunResult();
    s.json.clear();
}

EMSCRIPTEN_KEEPALIVE void zavroAddFile(const char* name, const char* data, size_t size)
{
    session().input.files[name] = std::string(data, size);
}

EMSCRIPTEN_KEEPALIVE void zavroAddArgument(const char* argument)
{
    session().input.arguments.emplace_back(argument);
}

EMSCRIPTEN_KEEPALIVE int zavroRun()
{
    Session& s = session();
    s.input.files[kDefinitionPath] = s.definitions;
    s.input.definitionFile = kDefinitionPath;
    s.result = zavro::assemble(s.input);
    s.json = resultDocument(s.result);
    return s.result.exitCode;
}

EMSCRIPTEN_KEEPALIVE const char* zavroResult()
{
    return session().json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* zavroOutputData(int which)
{
    return output(which).data();
}

EMSCRIPTEN_KEEPALIVE size_t zavroOutputSize(int which)
{
    return output(which).size();
}

EMSCRIPTEN_KEEPALIVE const char* zavroPredefinedNames()
{
    static std::string text;
    MemoryFileSystem files;
    files.files[kDefinitionPath] = session().definitions;
    const zavro::LanguageFacts facts = zavro::languageFacts(files, kDefinitionPath);
    text.clear();
    for (const zavro::NameFact& n : facts.names)
        text += std::to_string(n.type) + ' ' + n.name + '\n';
    for (const PrefixWord& w : facts.prefixWords)
        text += std::to_string(OPERATOR) + ' ' + std::string(w.spelling) + '\n';
    return text.c_str();
}

}  // extern "C"
