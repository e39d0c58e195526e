// zavro-port: converts a source written for another 8080 assembler into
// zavro's language.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/definitions.h"
#include "driver/options.h"
#include "port/check/assembly.h"
#include "port/converter.h"
#include "port/dialects/registry.h"
#include "port/messages.h"
#include "port/zavro/language.h"
#include "support/FileSystem.h"
#include "support/messages.h"
#include "support/platform.h"

namespace {

// The most source text read from one file: a device that never ends, or a
// file far larger than any source, is refused instead of filling memory.
constexpr size_t SOURCE_FILE_MIB = 64;
constexpr size_t SOURCE_FILE_LIMIT = SOURCE_FILE_MIB << 20;

enum class ReadStatus { Read, Missing, Folder, TooLarge, Failed };

// Reads a whole file; a folder, a file that cannot be read and one larger
// than the limit give nothing, and the status says which.
std::optional<std::string> readFile(FileSystem& fs, const std::string& path, ReadStatus* status = nullptr)
{
    auto fail = [&](ReadStatus s) -> std::optional<std::string> {
        if (status != nullptr)
            *status = s;
        return std::nullopt;
    };
    const platform::PathKind kind = platform::pathKind(path);
    if (kind == platform::PathKind::MISSING)
        return fail(ReadStatus::Missing);
    if (kind == platform::PathKind::FOLDER)
        return fail(ReadStatus::Folder);
    FILE* in = fs.openRead(path);
    if (in == nullptr)
        return fail(ReadStatus::Failed);
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, got);
        if (text.size() > SOURCE_FILE_LIMIT)
            break;
    }
    const bool failed = std::ferror(in) != 0;
    fs.close(in);
    if (text.size() > SOURCE_FILE_LIMIT)
        return fail(ReadStatus::TooLarge);
    if (failed)
        return fail(ReadStatus::Failed);
    if (status != nullptr)
        *status = ReadStatus::Read;
    return text;
}

// The names of the files in a folder ("" the current one).
std::optional<std::vector<std::string>> listFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (!platform::folderEntries(folder, names))
        return std::nullopt;
    return names;
}

void reportUnread(const std::string& path, ReadStatus status)
{
    switch (status) {
    case ReadStatus::Missing: std::fprintf(stderr, port::msg::INPUT_NOT_FOUND, path.c_str()); break;
    case ReadStatus::Folder: std::fprintf(stderr, port::msg::INPUT_IS_FOLDER, path.c_str()); break;
    case ReadStatus::TooLarge: std::fprintf(stderr, port::msg::INPUT_TOO_LARGE, path.c_str(), SOURCE_FILE_MIB); break;
    default: std::fprintf(stderr, port::msg::INPUT_NOT_READ, path.c_str()); break;
    }
}

// Writes a whole file; a previous file of that name is replaced only once
// the new one is complete.
bool writeFile(FileSystem& fs, const std::string& path, const std::string& text)
{
    FILE* out = fs.openWrite(path);
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Closing flushes buffered bytes, so a full disk may show only here. The close stands first in
    // the condition so that it also runs after a short write; either failure drops the unfinished
    // file.
    if (fs.close(out) != 0 || !written) {
        fs.discard(path);
        return false;
    }
    return fs.commit(path) == 0;
}

// The --from names joined by the separator.
std::string dialectNames(const char* separator)
{
    std::string names;
    for (const port::Dialect* d : port::allDialects())
        names += (names.empty() ? "" : separator) + d->name;
    return names;
}

std::string usage()
{
    std::string text = port::formatted(port::msg::USAGE, dialectNames("|").c_str());
    for (const port::Dialect* d : port::allDialects())
        text += port::formatted(port::msg::USAGE_DIALECT, d->name.c_str(), d->summary.c_str());
    return text + port::formatted(port::msg::USAGE_AUTO, "auto");
}

// The command line: the input, the output, the dialect and zavro's options.
struct Command {
    std::string input, output;
    const port::Dialect* dialect = nullptr;  // null: guessed
    port::ZavroRun check;
};

// Reads the arguments into `c`; an exit code when the command ends there.
std::optional<int> parseArguments(const std::vector<std::string>& args, Command& c)
{
    std::string from = "auto";
    if (const char* environment = std::getenv("ZAVRO"))
        c.check.environment = environment;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // The options zavro will be given: the check assembles with them.
            c.check.options.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a == "-o" && i + 1 < args.size()) {
            c.output = args[++i];
        } else if (a == "--from" && i + 1 < args.size()) {
            from = args[++i];
        } else if (a.compare(0, 7, "--from=") == 0) {
            from = a.substr(7);
        } else if (a == "-h" || a == "--help") {
            std::fputs(usage().c_str(), stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, port::msg::UNKNOWN_OPTION, a.c_str());
            std::fputs(usage().c_str(), stderr);
            return 2;
        } else if (c.input.empty()) {
            c.input = a;
        } else {
            std::fputs(port::msg::MORE_THAN_ONE_INPUT, stderr);
            std::fputs(usage().c_str(), stderr);
            return 2;
        }
    }
    if (c.input.empty()) {
        std::fputs(usage().c_str(), stderr);
        return 2;
    }
    if (from != "auto" && (c.dialect = port::findDialect(from)) == nullptr) {
        std::fprintf(stderr, port::msg::UNKNOWN_DIALECT, from.c_str(), dialectNames(", ").c_str());
        return 2;
    }
    if (c.output.empty())
        c.output = buildFileName(c.input, ".a85");
    if (c.output == c.input) {
        std::fprintf(stderr, port::msg::OUTPUT_IS_INPUT, c.input.c_str());
        return 2;
    }
    return std::nullopt;
}

// zavro's language, from the definition file beside the program (or
// installed with it); null after reporting that it cannot be read.
std::unique_ptr<port::ZavroLanguage> loadLanguage(FileSystem& fs, const char* argv0)
{
    const std::string defsPath = findDefinitionFile(fs, platform::programFolder(argv0));
    const auto defs = readFile(fs, defsPath);
    std::unique_ptr<port::ZavroLanguage> zavro;
    if (defs)
        zavro = std::make_unique<port::ZavroLanguage>(*defs);
    if (!zavro || !zavro->loaded()) {
        std::fputs(port::msg::PROGRAM_PREFIX, stderr);
        std::fprintf(stderr, ::msg::OPEN_FAILURE_DATA_FILE, defsPath.c_str());
        std::fputc('\n', stderr);
        return nullptr;
    }
    return zavro;
}

// Writes the converted files into the output's folder, none of them over a
// source that was read; false when any is not written.
bool writeOutputs(FileSystem& fs, const Command& c, const port::PortResult& r, const std::vector<std::string>& sources)
{
    const std::string outFolder = c.output.substr(0, platform::fileNameStart(c.output));
    bool clash = false;
    for (const port::OutputFile& f : r.files) {
        for (const std::string& source : sources) {
            if (platform::sameFile(outFolder + f.name, source)) {
                std::fprintf(stderr, port::msg::OUTPUT_OVER_SOURCE, outFolder.c_str(), f.name.c_str(), source.c_str());
                clash = true;
            }
        }
    }
    if (clash)
        return false;
    bool written = true;
    for (const port::OutputFile& f : r.files) {
        const std::string path = outFolder + f.name;
        if (path == c.input || !writeFile(fs, path, f.text)) {
            std::fprintf(stderr, port::msg::OUTPUT_NOT_WRITTEN, path.c_str());
            written = false;
        }
    }
    return written;
}

// The summary on standard error: the guess, the files found by case, the
// counts, and what zavro reports.
void summarise(const port::PortResult& r)
{
    if (r.guessedWithoutSign)
        std::fprintf(stderr, port::msg::NO_SIGN_WARNING, r.dialect->name.c_str(), dialectNames(", ").c_str());
    for (const auto& match : r.caseMatches)
        std::fprintf(stderr, port::msg::CASE_MATCH, match.first.c_str(), match.second.c_str());
    const std::string guessed =
        r.dialectReason.empty() ? std::string() : port::formatted(port::msg::SUMMARY_GUESSED, r.dialectReason.c_str());
    std::fprintf(stderr, port::msg::SUMMARY, r.linesRead, r.linesChanged, r.renames.size(), r.problems.size(),
                 r.dialect->name.c_str(), guessed.c_str());
    if (r.zavroProblems.empty() && r.assembled)
        std::fputs(port::msg::ZAVRO_CLEAN, stderr);
    else if (r.zavroProblems.empty())
        std::fprintf(stderr, port::msg::ZAVRO_DID_NOT_ASSEMBLE, r.zavroExitCode);
    else if (r.zavroProblems.size() == 1)
        std::fputs(port::msg::ZAVRO_ONE_ERROR, stderr);
    else
        std::fprintf(stderr, port::msg::ZAVRO_ERRORS, r.zavroProblems.size());
}

}  // namespace

int main(int argc, char** argv)
{
    platform::installSignalCleanup();
    platform::prepareConsole();
    Command c;
    // UTF-8 on every system, as the assembler takes them.
    if (const auto code = parseArguments(platform::commandLineArguments(argc, argv), c))
        return *code;
    RealFileSystem fileSystem;
    ReadStatus status = ReadStatus::Failed;
    const auto text = readFile(fileSystem, c.input, &status);
    if (!text) {
        reportUnread(c.input, status);
        return 2;
    }
    const auto zavro = loadLanguage(fileSystem, argc > 0 ? argv[0] : nullptr);
    if (!zavro)
        return 2;
    // Every source read, so that no converted file is written over one.
    std::vector<std::string> sources{c.input};
    const auto readSource = [&sources, &fileSystem](const std::string& p) {
        auto t = readFile(fileSystem, p);
        if (t)
            sources.push_back(p);
        return t;
    };
    const std::string outName = c.output.substr(platform::fileNameStart(c.output));
    port::PortResult r = port::portSource(c.input, *text, outName, c.dialect, readSource, *zavro, listFolder);
    port::checkWithZavro(r, *zavro, c.check);
    for (const port::Problem& p : r.problems)
        std::fprintf(stderr, port::msg::REPORT, p.file.c_str(), p.line, p.reason.c_str());
    for (const port::Problem& p : r.zavroProblems)
        std::fprintf(stderr, port::msg::REPORT, p.file.c_str(), p.line, p.reason.c_str());
    const bool written = writeOutputs(fileSystem, c, r, sources);
    summarise(r);
    if (!written)
        return 2;
    return r.problems.empty() && r.zavroProblems.empty() && r.assembled ? 0 : 1;
}
