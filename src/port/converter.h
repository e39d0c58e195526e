// zavro-port's conversion: a source written for another 8080 assembler, with
// the files it includes, into sources in zavro's language that assemble to
// the same bytes.
//
// The work has two stages.  The first reads the lines in assembly order the
// way the source assembler would: it records macro definitions and expands
// macro calls, REPT, IRP and IRPC blocks itself (zavro's macros take neither
// quoted nor bracketed arguments and have no repeat blocks), follows the
// included files, tracks the values of names that are known while reading
// (EQU and SET of constant expressions) and settles every conditional whose
// condition is known then.  The second converts each resulting statement:
// names, numbers, strings, expressions, directives and instruction operands,
// and turns nested conditionals that remain into zavro's flat ones.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "port/syntax.h"

namespace port {

struct Problem {
    std::string file;
    int line = 0;
    std::string reason;
};

struct OutputFile {
    std::string name;  // file name of the converted source
    std::string text;
};

struct PortResult {
    Dialect dialect = Dialect::Cpm;
    std::string dialectReason;  // why auto detection took it; empty when given
    std::vector<OutputFile> files;  // the converted input first, then each included file
    std::vector<Problem> problems;
    std::vector<std::pair<std::string, std::string>> renames;  // source name, zavro name
    long linesRead = 0;
    long linesChanged = 0;
};

// Reads an included file; nothing when it does not exist.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;
// True for a word that zavro takes for something other than a user name.
using ReservedTest = std::function<bool(const std::string& word)>;

// Guesses the dialect from the text; `reason` says what decided it.
Dialect detectDialect(const std::string& text, std::string* reason);

// Converts `text`, read from `inputPath`, into `outputName` (and one file
// per included file, named after it, beside that one).  Include paths are
// resolved against the input's folder and read through `reader`.
PortResult portSource(const std::string& inputPath, const std::string& text, const std::string& outputName,
                      std::optional<Dialect> dialect, const FileReader& reader, const ReservedTest& reserved);

// The marker that starts a line the converter could not convert.
extern const char* const refusedMarker;

}  // namespace port
