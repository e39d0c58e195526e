// Included files: each read once where it is included, converted into a
// file of its own beside the output.
#include <algorithm>

#include "port/limits.h"
#include "port/messages.h"
#include "port/read/lines.h"
#include "port/read/reader.h"
#include "port/zavro/language.h"
#include "support/platform.h"

namespace port {

namespace {

std::string folderOf(const std::string& path)
{
    return path.substr(0, platform::fileNameStart(path));
}

std::string baseName(const std::string& path)
{
    return path.substr(platform::fileNameStart(path));
}

// The file name without the device of an Intel development system:
// ":F1:NAME.EXT", also in brackets.
std::string withoutDevice(const std::string& name)
{
    std::string file = name;
    if (file.size() > 2 && file[0] == '(' && file[1] == ':')
        file = file.substr(1, file.find(')') == std::string::npos ? std::string::npos : file.find(')') - 1);
    if (file.size() > 1 && file[0] == ':') {
        const size_t second = file.find(':', 1);
        file = second == std::string::npos ? std::string() : file.substr(second + 1);
    }
    return file;
}

}  // namespace

std::string Reader::outputNameFor(const std::string& file) const
{
    std::string stem = baseName(file);
    const size_t dot = stem.find('.');
    if (dot != std::string::npos)
        stem = stem.substr(0, dot);
    std::string outName = stem + ".a85";
    auto taken = [this](const std::string& n) {
        return std::any_of(c_.files.begin(), c_.files.end(), [&n](const SourceFile& f) { return f.outName == n; });
    };
    for (size_t n = c_.files.size(); taken(outName); ++n)
        outName = stem + "_" + std::to_string(n) + ".a85";
    return outName;
}

std::optional<std::string> Reader::findInclude(const std::string& folder, const std::vector<std::string>& names,
                                               const std::string& written, std::string& path, bool& itself)
{
    auto pathOf = [&folder](const std::string& name) { return name[0] == '/' ? name : folder + name; };
    auto tryRead = [&](const std::string& p) -> std::optional<std::string> {
        path = p;
        itself = std::find(includeStack_.begin(), includeStack_.end(), p) != includeStack_.end();
        return itself ? std::nullopt : files_(p);
    };
    for (const std::string& cand : names) {
        auto text = tryRead(pathOf(cand));
        if (text || itself)
            return text;
    }
    path.clear();
    // No file of those names could be read: one that is there but cannot be
    // read, else one whose name differs in case only.
    const std::string first = pathOf(names[0]);
    const std::string where = first.substr(0, platform::fileNameStart(first));
    const auto entries = folders_ ? folders_(where) : std::nullopt;
    if (!entries)
        return std::nullopt;
    for (const std::string& cand : names) {
        const std::string name = pathOf(cand).substr(where.size());
        for (const std::string& entry : *entries) {
            if (entry == name) {
                path = where + entry;
                return std::nullopt;
            }
        }
    }
    for (const std::string& cand : names) {
        const std::string name = upper(pathOf(cand).substr(where.size()));
        for (const std::string& entry : *entries) {
            if (upper(entry) != name)
                continue;
            auto text = tryRead(where + entry);
            if (text)
                c_.result.caseMatches.push_back({written, entry});
            return text;
        }
    }
    return std::nullopt;
}

void Reader::include(const std::string& name, bool library, const Fields& f, const SrcLine& l, int out)
{
    std::string file = withoutDevice(name);
    if (library && file.find('.') == std::string::npos)
        file += ".LIB";
    if (file.empty()) {
        refuse(out, l, msg::NO_FILE_NAME);
        return;
    }
    if (static_cast<int>(includeStack_.size()) >= INCLUDE_NESTING_MAX) {
        refuse(out, l, msg::INCLUDES_TOO_DEEP);
        return;
    }
    if (c_.files.size() > INCLUDED_FILES_MAX) {
        refuse(out, l, formatted(msg::TOO_MANY_INCLUDES, INCLUDED_FILES_MAX));
        return;
    }
    const std::string folder = folderOf(c_.files[static_cast<size_t>(l.file)].path);
    // The dialect's extension for a name without one is tried first, then
    // the name as written.
    std::vector<std::string> names;
    if (!d_.includeExtension.empty() && !library && baseName(file).find('.') == std::string::npos)
        names = {file + "." + d_.includeExtension, upper(file) + "." + upper(d_.includeExtension),
                 lower(file) + "." + lower(d_.includeExtension)};
    for (const std::string& cand : {file, upper(file), lower(file)})
        names.push_back(cand);
    std::string path;
    bool itself = false;
    const std::optional<std::string> text = findInclude(folder, names, file, path, itself);
    if (itself) {
        refuse(out, l, formatted(msg::INCLUDES_ITSELF, file.c_str()));
        return;
    }
    if (!text) {
        refuse(out, l, formatted(path.empty() ? msg::INCLUDE_NOT_FOUND : msg::INCLUDE_NOT_READ, file.c_str()));
        return;
    }
    const std::string outName = outputNameFor(file);
    const int index = static_cast<int>(c_.files.size());
    c_.files.push_back({path, outName, {}});
    std::vector<SrcLine> lines;
    int n = 0;
    for (const std::string& s : splitLines(*text))
        lines.push_back({asRead(s, d_), index, ++n});
    c_.result.linesRead += n;
    const std::string op = inCaseOf(c_.zavro.directive(Meaning::Include), f.op);
    emit(out, Kind::Verbatim,
         (f.indent.empty() ? "\t" : f.indent) + op + (f.gap.empty() ? "\t" : f.gap) + outName + "\t;" + f.op + " " +
             trim(joinTokens(f.operands)),
         l);
    includeStack_.push_back(path);
    processLines(lines, index, true);
    includeStack_.pop_back();
    if (d_.endEndsItsFile)
        ended_ = false;
}

}  // namespace port
