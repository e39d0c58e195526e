#include "port/check/assembly.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "driver/options.h"
#include "driver/run.h"
#include "support/FileSystem.h"
#include "port/messages.h"
#include "port/zavro/language.h"
#include "support/platform.h"

namespace port {

namespace {

// The name between the quotes of "Label 'NAME' : Undefined".
std::string quotedName(const std::string& text)
{
    const size_t open = text.find('\'');
    const size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

// The reason of a diagnostic in the source's terms: a name that nothing
// defines is called so, in the source's spelling.
std::string reasonOf(const zavro::Diagnostic& d, const PortResult& r)
{
    if (d.message == MessageId::LABEL_UNDEFINED) {
        const std::string name = quotedName(d.text);
        auto it = r.sourceNames.find(name);
        return formatted(msg::NAME_UNDEFINED, (it != r.sourceNames.end() ? it->second : name).c_str());
    }
    return formatted(msg::ZAVRO_REPORTS, d.text.c_str());
}

// The files of the check: the converted sources are read from memory, and
// what zavro writes (its object file and listing) goes nowhere, since only
// whether it was written matters; a listing of a few lines of DS can run
// to many megabytes.  A written file is committed empty.
class CheckFiles : public MemoryFileSystem {
public:
    ~CheckFiles() override
    {
        while (!writing_.empty())
            close(writing_.begin()->first);
    }
    FILE* openWrite(const std::string& path) override
    {
        FILE* f = platform::openDiscardingStream();
        if (f != nullptr)
            writing_[f] = path;
        return f;
    }
    int close(FILE* file) override
    {
        auto it = writing_.find(file);
        if (it == writing_.end())
            return MemoryFileSystem::close(file);
        keepClosed(it->second, std::string());
        writing_.erase(it);
        return std::fclose(file);
    }
    void discard(const std::string& path) override
    {
        for (auto& [file, name] : writing_) {
            if (name == path) {
                close(file);
                break;
            }
        }
        MemoryFileSystem::discard(path);
    }

private:
    std::map<FILE*, std::string> writing_;
};

bool wrote(const CheckFiles& fs, const std::string& name)
{
    return std::find(fs.committed.begin(), fs.committed.end(), name) != fs.committed.end();
}

}  // namespace

void checkWithZavro(PortResult& r, const ZavroLanguage& zavro, const ZavroRun& run)
{
    if (r.files.empty())
        return;
    CheckFiles fs;
    for (const OutputFile& f : r.files)
        fs.files[f.name] = f.text;
    // The name under which zavro opens the source it is given.
    const std::string main = buildFileName(r.files[0].name, ".a85");
    fs.files[main] = r.files[0].text;
    fs.files["8085.defs"] = zavro.definitions();
    zavro::RunInput in;
    in.fileSystem = &fs;
    // Only the run's facts are read: its console (a listing sent there with
    // -c, say) is counted, not kept.
    in.consoleLimit = 0;
    in.arguments.push_back(main);
    in.arguments.insert(in.arguments.end(), run.options.begin(), run.options.end());
    in.environment = run.environment;
    const zavro::RunResult out = zavro::assemble(in);
    // A run that wrote neither an object file nor a listing did not
    // assemble (its options asked for the usage text, say).
    r.zavroExitCode = out.exitCode;
    r.assembled = out.exitCode == 0 && (wrote(fs, out.objectFile) || wrote(fs, out.listingFile));
    std::set<std::tuple<std::string, int, std::string>> seen;
    for (const zavro::Diagnostic& d : out.facts.diagnostics) {
        if (d.severity == zavro::Severity::NOTICE)
            continue;
        // The converted file and line the report is about, and the source
        // line it was made from.
        Problem p{r.sources.empty() ? std::string() : r.sources[0], 0, reasonOf(d, r)};
        for (const OutputFile& f : r.files) {
            if (f.name != d.file && !(&f == &r.files[0] && d.file == main))
                continue;
            if (d.line >= 1 && d.line <= f.origins.size()) {
                const LineOrigin& o = f.origins[d.line - 1];
                if (o.source >= 0 && static_cast<size_t>(o.source) < r.sources.size()) {
                    p.file = r.sources[static_cast<size_t>(o.source)];
                    p.line = o.line;
                }
            }
            break;
        }
        if (seen.insert({p.file, p.line, p.reason}).second)
            r.zavroProblems.push_back(p);
    }
}

}  // namespace port
