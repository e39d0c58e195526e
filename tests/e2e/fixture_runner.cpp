// End-to-end runs of the zavro program.  Every directory under cases/ is one
// test, or one test per run below its runs/ directory: the fixture's input
// files are copied into a fresh directory, the program is run there with the
// run's arguments and ZAVRO value, and the exit code, the two console streams
// and every file the run created or changed are compared byte for byte with
// the expected files.  README.md describes the layout.
//
//   zavro_e2e_tests [GoogleTest options] [--program=PATH] [--platform=NAME]
//
// --program names the program to run (default: the zavro of this build);
// --platform (posix, the default, or windows) says which fixtures apply and
// how the {work} placeholder of an args line is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using FileMap = std::map<std::string, std::string>;  // relative path -> content

const fs::path casesRoot{ZAVRO_E2E_CASES};

// Set from the command line in main().
std::string programToRun = ZAVRO_BINARY;
std::string runPlatform = "posix";

// A line of an expected console stream that stands for the program's banner
// line, which is kept once, in the file banner beside cases/.
const std::string kBannerMark = "<banner>\n";

bool fileExists(const fs::path& p)
{
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

using scratch::readFile;
using scratch::writeFile;

// Every regular file below root, by its path relative to root.
FileMap snapshot(const fs::path& root)
{
    FileMap files;
    if (!fs::is_directory(root))
        return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), root).generic_string()] = readFile(entry.path());
    }
    return files;
}

// The arguments of a fixture: one per line of its args file.
std::vector<std::string> readArguments(const fs::path& dir)
{
    std::vector<std::string> args;
    if (!fileExists(dir / "args"))
        return args;
    std::string text = readFile(dir / "args");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

// The working directory as the program sees it: a Windows program run under
// Wine sees the Unix root as drive Z:.
std::string workDirForProgram(const fs::path& work)
{
    if (runPlatform != "windows")
        return work.string();
    std::string path = "Z:" + work.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Each {work} of an argument becomes the run's working directory.
std::string expandArgument(std::string arg, const std::string& workDir)
{
    const std::string placeholder = "{work}";
    for (size_t at = arg.find(placeholder); at != std::string::npos;
         at = arg.find(placeholder, at + workDir.size()))
        arg.replace(at, placeholder.size(), workDir);
    return arg;
}

std::string firstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Shows a piece of a file with its control characters visible.
std::string escaped(const std::string& text)
{
    std::string s;
    for (unsigned char c : text) {
        switch (c) {
        case '\r': s += "\\r"; break;
        case '\n': s += "\\n"; break;
        case '\t': s += "\\t"; break;
        case '\\': s += "\\\\"; break;
        case '"': s += "\\\""; break;
        default:
            if (c < 0x20 || c >= 0x7f) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                s += buf;
            } else {
                s += static_cast<char>(c);
            }
        }
    }
    return s;
}

// The line (with its line feed) of text that holds offset, cut to a window
// around the column of offset when it is long.
std::string lineAround(const std::string& text, size_t offset)
{
    if (offset >= text.size())
        return "(end of file)";
    size_t start = offset;
    while (start > 0 && text[start - 1] != '\n')
        --start;
    size_t end = text.find('\n', offset);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string prefix, suffix;
    if (offset - start > 60) {
        start = offset - 60;
        prefix = "...";
    }
    if (end - start > 140) {
        end = start + 140;
        suffix = "...";
    }
    return prefix + "\"" + escaped(text.substr(start, end - start)) + "\"" + suffix;
}

// A readable account of the first difference between two contents.
std::string describeDifference(const std::string& what, const std::string& expected, const std::string& actual)
{
    size_t n = std::min(expected.size(), actual.size());
    size_t at = 0;
    while (at < n && expected[at] == actual[at])
        ++at;
    size_t line = 1 + static_cast<size_t>(std::count(expected.begin(), expected.begin() + static_cast<long>(at), '\n'));
    std::ostringstream s;
    s << what << " differs at line " << line << " (byte " << at << "; expected " << expected.size()
      << " bytes, got " << actual.size() << ")\n"
      << "  expected: " << lineAround(expected, at) << "\n"
      << "  actual:   " << lineAround(actual, at) << "\n";
    return s.str();
}

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    FileMap files;                    // created or changed by the run
    std::vector<std::string> removed;  // input files the run deleted
};

// One run of a fixture: its directory (args, env, expected/, known-fault)
// and the fixture's directory, whose in/ holds the input files and whose
// expected/ holds what the runs of the fixture share.
struct FixtureRun {
    fs::path fixture;
    fs::path dir;
};

// The runs of the fixture named name: the fixture itself, or each directory
// below its runs/.
std::vector<std::string> runNames(const fs::path& fixture)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fixture / "runs", ec)) {
        if (entry.is_directory())
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The expected file of a run: its own, else the one its fixture's runs share.
fs::path expectedPath(const FixtureRun& run, const std::string& name)
{
    if (fileExists(run.dir / "expected" / name) || run.dir == run.fixture)
        return run.dir / "expected" / name;
    return run.fixture / "expected" / name;
}

const std::string& bannerLine()
{
    static const std::string line = readFile(casesRoot.parent_path() / "banner");
    return line;
}

// text with each whole line from (its line feed included) replaced by to.
std::string replaceLines(const std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return text;
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text.compare(start, end - start, from) == 0)
            out += to;
        else
            out.append(text, start, end - start);
        start = end;
    }
    return out;
}

// An expected console stream as the program writes it, and a console
// stream as a fixture keeps it.
std::string withBanner(const std::string& text)
{
    return replaceLines(text, kBannerMark, bannerLine());
}
std::string bannerMarked(const std::string& text)
{
    return replaceLines(text, bannerLine(), kBannerMark);
}

// Runs the program for one run of a fixture.  On a failure to set the run
// up, returns false with the reason in problem.
bool runFixture(const FixtureRun& run, Outcome& result, std::string& problem)
{
    const fs::path& dir = run.dir;
    const std::string base = scratch::makeFolder("zavro-e2e");
    if (base.empty()) {
        problem = std::string("cannot create a temporary directory: ") + std::strerror(errno);
        return false;
    }
    const fs::path work = fs::path(base) / "work";
    fs::create_directories(work);
    if (fs::is_directory(run.fixture / "in"))
        fs::copy(run.fixture / "in", work, fs::copy_options::recursive);
    const FileMap before = snapshot(work);

    // Everything the child needs is prepared before the fork.
    const std::string program = programToRun;
    std::vector<std::string> args = readArguments(dir);
    const std::string workForProgram = workDirForProgram(work);
    for (auto& a : args)
        a = expandArgument(a, workForProgram);
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        if (entry.rfind("ZAVRO=", 0) == 0 || entry.rfind("SOURCE_DATE_EPOCH=", 0) == 0 ||
            entry.rfind("ZAVRO_UPDATE_FIXTURES=", 0) == 0)
            continue;
        envStrings.push_back(entry);
    }
    envStrings.push_back("SOURCE_DATE_EPOCH=0");
    if (fileExists(dir / "env")) {
        std::string value = readFile(dir / "env");
        if (!value.empty() && value.back() == '\n')
            value.pop_back();
        envStrings.push_back("ZAVRO=" + value);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : envStrings)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string workDir = work.string();
    const std::string outPath = base + "/stdout";
    const std::string errPath = base + "/stderr";

    pid_t pid = fork();
    if (pid < 0) {
        problem = std::string("fork failed: ") + std::strerror(errno);
        fs::remove_all(base);
        return false;
    }
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(workDir.c_str()) != 0)
            _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            problem = std::string("waitpid failed: ") + std::strerror(errno);
            fs::remove_all(base);
            return false;
        }
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else {
        problem = "the program was killed by signal " + std::to_string(WTERMSIG(status));
        result.exitCode = 128 + WTERMSIG(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    const FileMap after = snapshot(work);
    for (const auto& [name, content] : after) {
        auto it = before.find(name);
        if (it == before.end() || it->second != content)
            result.files[name] = content;
    }
    for (const auto& [name, content] : before) {
        if (after.find(name) == after.end())
            result.removed.push_back(name);
    }
    fs::remove_all(base);
    if (result.exitCode == 126 || result.exitCode == 127) {
        problem = "the program could not be started: " + program;
        return false;
    }
    return problem.empty();
}

// Every difference between the outcome and the run's expected files.
std::string compareWithExpected(const FixtureRun& run, const Outcome& got)
{
    std::ostringstream s;
    const fs::path exitPath = expectedPath(run, "exit");
    std::string exitText = readFile(exitPath);
    int wantExit = std::atoi(exitText.c_str());
    if (!fileExists(exitPath))
        s << "expected/exit is missing\n";
    else if (wantExit != got.exitCode)
        s << "exit code: expected " << wantExit << ", got " << got.exitCode << "\n";
    std::string wantOut = withBanner(readFile(expectedPath(run, "stdout")));
    if (wantOut != got.out)
        s << describeDifference("standard output", wantOut, got.out);
    std::string wantErr = withBanner(readFile(expectedPath(run, "stderr")));
    if (wantErr != got.err)
        s << describeDifference("standard error", wantErr, got.err);
    // The files the runs share, and those of this run (which win).
    FileMap wantFiles = snapshot(run.dir / "expected" / "files");
    if (run.dir != run.fixture)
        wantFiles.merge(snapshot(run.fixture / "expected" / "files"));
    for (const auto& [name, content] : wantFiles) {
        auto it = got.files.find(name);
        if (it == got.files.end())
            s << "file " << name << ": expected but not created or changed by the run\n";
        else if (it->second != content)
            s << describeDifference("file " + name, content, it->second);
    }
    for (const auto& [name, content] : got.files) {
        if (wantFiles.find(name) == wantFiles.end())
            s << "file " << name << ": created or changed by the run but not expected (" << content.size()
              << " bytes, first line " << lineAround(content, 0) << ")\n";
    }
    for (const auto& name : got.removed)
        s << "input file " << name << " was removed by the run\n";
    return s.str();
}

// Writes the outcome as the run's expected files; a file that the runs of
// the fixture share is left there when it still holds.
void writeExpected(const FixtureRun& run, const Outcome& got)
{
    const fs::path expected = run.dir / "expected";
    const bool shared = run.dir != run.fixture;
    auto keep = [&](const std::string& name, const std::string& content) {
        if (shared && !fileExists(expected / name) && fileExists(run.fixture / "expected" / name) &&
            readFile(run.fixture / "expected" / name) == content)
            return;
        fs::create_directories((expected / name).parent_path());
        writeFile(expected / name, content);
    };
    fs::create_directories(expected);
    keep("exit", std::to_string(got.exitCode) + "\n");
    keep("stdout", bannerMarked(got.out));
    keep("stderr", bannerMarked(got.err));
    fs::remove_all(expected / "files");
    fs::create_directories(expected / "files");
    for (const auto& [name, content] : got.files)
        keep("files/" + name, content);
}

// "<fixture>" for a fixture of one run, "<fixture>/<run>" for each run of
// a fixture with runs/.
std::vector<std::string> fixtureNames()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(casesRoot, ec)) {
        if (!entry.is_directory())
            continue;
        const std::string name = entry.path().filename().string();
        const std::vector<std::string> runs = runNames(entry.path());
        if (runs.empty())
            names.push_back(name);
        for (const std::string& r : runs)
            names.push_back(name + "/" + r);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
}

class Fixture : public testing::TestWithParam<std::string> {};

TEST_P(Fixture, Run)
{
    const std::string param = GetParam();
    const size_t slash = param.find('/');
    FixtureRun run;
    run.fixture = casesRoot / param.substr(0, slash);
    run.dir = slash == std::string::npos ? run.fixture : run.fixture / "runs" / param.substr(slash + 1);
    const fs::path& dir = run.dir;
    if (fileExists(run.fixture / "platform")) {
        const std::string only = firstLine(readFile(run.fixture / "platform"));
        if (only != runPlatform)
            GTEST_SKIP() << "a fixture for " << only << " only; this run is for " << runPlatform;
    }
    const bool knownFault = fileExists(dir / "known-fault");
    const std::string reason = knownFault ? firstLine(readFile(dir / "known-fault")) : std::string();
    const char* update = std::getenv("ZAVRO_UPDATE_FIXTURES");
    const bool updating = update != nullptr && std::string(update) == "1";

    Outcome got;
    std::string problem;
    if (!runFixture(run, got, problem)) {
        if (knownFault)
            GTEST_SKIP() << "known fault: " << reason << "\n" << problem;
        FAIL() << problem;
    }

    if (updating && !knownFault) {
        writeExpected(run, got);
        std::printf("updated %s\n", dir.string().c_str());
        return;
    }
    const std::string differences = compareWithExpected(run, got);
    if (knownFault) {
        if (differences.empty())
            FAIL() << "the known fault is gone (" << reason << "): delete " << (dir / "known-fault").string();
        GTEST_SKIP() << "known fault: " << reason << "\n" << differences;
    }
    EXPECT_TRUE(differences.empty()) << "fixture " << dir.string() << "\n" << differences;
}

INSTANTIATE_TEST_SUITE_P(e2e, Fixture, testing::ValuesIn(fixtureNames()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Fixture);

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--program=", 0) == 0) {
            programToRun = arg.substr(10);
        } else if (arg.rfind("--platform=", 0) == 0) {
            runPlatform = arg.substr(11);
        } else {
            std::fprintf(stderr, "zavro_e2e_tests: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
