// The built zavro program on real files that fail or never end: a full
// device as listing, object file and console, folders as source, include
// and listing, a device that never ends as include, signals in the middle
// of a run, and two runs at once in one folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "scratch_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using FileMap = std::map<std::string, std::string>;

using scratch::readFile;
using scratch::writeFile;

// The plain files of a folder by name; links and other entries by their
// kind, so that a replaced link shows.
FileMap snapshot(const fs::path& dir)
{
    FileMap files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (e.is_symlink())
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_directory())
            files[name] = "(folder)";
        else if (e.is_regular_file())
            files[name] = readFile(e.path());
        else
            files[name] = "(other)";
    }
    return files;
}

struct Child {
    pid_t pid = -1;
    std::string outPath;
    std::string errPath;
};

// Starts zavro in dir with the arguments; standard output goes to out (a
// file in the scratch folder unless given).
Child start(const fs::path& dir, const std::vector<std::string>& arguments, const std::string& out = "")
{
    static int serial = 0;
    Child r;
    const std::string tag = std::to_string(getpid()) + "-" + std::to_string(++serial);
    r.outPath = out.empty() ? (fs::temp_directory_path() / ("zavro-files-out-" + tag)).string() : out;
    r.errPath = (fs::temp_directory_path() / ("zavro-files-err-" + tag)).string();
    std::vector<std::string> args{ZAVRO_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "ZAVRO=", 6) != 0)
            env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string workDir = dir.string();
    r.pid = fork();
    if (r.pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int o = open(r.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int e = open(r.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || o < 0 || e < 0 || dup2(in, 0) < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 ||
            chdir(workDir.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return r;
}

struct Result {
    int exitCode = -1;   // -1 when ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

Result finish(const Child& r)
{
    Result result;
    int status = 0;
    while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    if (r.outPath.rfind("/dev/", 0) != 0) {
        result.out = readFile(r.outPath);
        fs::remove(r.outPath);
    }
    result.err = readFile(r.errPath);
    fs::remove(r.errPath);
    return result;
}

Result runIn(const fs::path& dir, const std::vector<std::string>& arguments, const std::string& out = "")
{
    return finish(start(dir, arguments, out));
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Waits (up to a minute) until the folder holds n new files of runs in
// progress.
bool waitForTemporaries(const fs::path& dir, size_t n)
{
    for (int i = 0; i < 6000; ++i) {
        size_t found = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().find(".zavro-") != std::string::npos)
                ++found;
        }
        if (found >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

const char* const kProgram = "        ORG 100H\nSTART:  MVI A,1\n        JMP START\n";

class RealFiles : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = scratch::makeFolder("zavro-files");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

TEST_F(RealFiles, AFullDeviceFailsTheRunAndKeepsThePreviousFiles)
{
    // A listing too small to reach the device before the close; an object
    // file too large to stay in the stream's buffer (64 KiB) until then:
    // some 130 KiB of HEX records.
    std::string large = "        ORG 0\n";
    for (int i = 0; i < 3000; ++i)
        large += "        DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n";
    const struct {
        const char* name;
        std::string source;
        const char* link;
        std::vector<std::string> options;
        bool consoleFull;
        const char* message;
    } cases[] = {
        {"listing", kProgram, "prog.lst", {}, false, "File error closing .LST file\n"},
        {"object file", large, "prog.hex", {"-l"}, false, "File error writing .HEX file\n"},
        {"console with -c", kProgram, nullptr, {"-c"}, true, "File error writing console output\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        writeFile(dir_ / "prog.a85", c.source);
        writeFile(dir_ / "prog.lst", "previous listing\r\n");
        writeFile(dir_ / "prog.hex", "previous object\r\n");
        if (c.link != nullptr) {
            fs::remove(dir_ / c.link);
            fs::create_symlink("/dev/full", dir_ / c.link);
        }
        const FileMap before = snapshot(dir_);
        std::vector<std::string> args{"prog"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        Result r = runIn(dir_, args, c.consoleFull ? "/dev/full" : "");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out.find("- No Errors"), std::string::npos) << r.out;
        EXPECT_EQ(snapshot(dir_), before);
    }
}

TEST_F(RealFiles, AFolderIsNoSourceIncludeOrListing)
{
    fs::create_directory(dir_ / "prog.a85");
    Result r = runIn(dir_, {"prog", "-a"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "open failure on input file prog.a85\n");

    fs::create_directory(dir_ / "inc");
    writeFile(dir_ / "main.a85", "        INCLUDE inc\n        NOP\n");
    r = runIn(dir_, {"main", "-a", "-l"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(count(r.out, "main.a85:0001:ERROR open failure on INCLUDE file inc\n"), 2u) << r.out;
    EXPECT_EQ(readFile(dir_ / "main.hex"), ":0100000000ff\r\n:00000001ff\r\n");

    fs::create_directory(dir_ / "list.lst");
    writeFile(dir_ / "list.a85", kProgram);
    r = runIn(dir_, {"list", "-a"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "open failure on list output file list.lst\n");
    EXPECT_FALSE(fs::exists(dir_ / "list.hex"));
}

// Has a time limit of its own (see CMakeLists.txt): the run must end.
TEST_F(RealFiles, AnIncludedDeviceThatNeverEndsStopsAtTheSourceBound)
{
    writeFile(dir_ / "prog.a85", "        INCLUDE /dev/zero\n        NOP\n");
    Result r = runIn(dir_, {"prog", "-a"});
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(count(r.out, "/dev/zero:0000:ERROR Source text limit reached\n"), 2u) << r.out;
    // The including file's lines already read are still assembled.
    EXPECT_EQ(readFile(dir_ / "prog.hex"), ":0100000000ff\r\n:00000001ff\r\n");
}

TEST_F(RealFiles, ASignalInTheMiddleOfARunLeavesThePreviousFiles)
{
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        // Opening a pipe without a writer waits: the run stops in pass 1
        // with its new listing and object file begun.
        ASSERT_EQ(mkfifo((dir_ / "wait.inc").c_str(), 0644), 0);
        writeFile(dir_ / "prog.a85", "        INCLUDE wait.inc\n        NOP\n");
        writeFile(dir_ / "prog.lst", "previous listing\r\n");
        writeFile(dir_ / "prog.hex", "previous object\r\n");
        const FileMap before = snapshot(dir_);
        Child run = start(dir_, {"prog"});
        ASSERT_TRUE(waitForTemporaries(dir_, 2));
        kill(run.pid, sig);
        Result r = finish(run);
        EXPECT_EQ(r.signal, sig);
        EXPECT_EQ(snapshot(dir_), before);
    }
}

TEST_F(RealFiles, TwoRunsAtOnceInOneFolderKeepToTheirOwnFiles)
{
    // Each run waits on its own pipe (read in pass 1 only) until both have
    // begun their files.
    std::map<std::string, Result> alone;
    for (const std::string name : {"a", "b"}) {
        writeFile(dir_ / (name + ".a85"), "        IFDEF SEEN\n        ELSE\n        INCLUDE " + name +
                                              ".inc\n        ENDIF\nSEEN    EQU 1\n        DB '" + name + "'\n");
        writeFile(dir_ / (name + ".inc"), "; " + name + "\n");
        alone[name] = runIn(dir_, {name});
        ASSERT_EQ(alone[name].exitCode, 0) << alone[name].out;
    }
    const FileMap expected = snapshot(dir_);
    for (const std::string name : {"a", "b"}) {
        fs::remove(dir_ / (name + ".inc"));
        fs::remove(dir_ / (name + ".lst"));
        fs::remove(dir_ / (name + ".hex"));
        ASSERT_EQ(mkfifo((dir_ / (name + ".inc")).c_str(), 0644), 0);
    }
    Child a = start(dir_, {"a"});
    Child b = start(dir_, {"b"});
    ASSERT_TRUE(waitForTemporaries(dir_, 4));
    for (const std::string name : {"a", "b"}) {
        std::ofstream pipe(dir_ / (name + ".inc"), std::ios::binary);
        pipe << "; " + name + "\n";
    }
    Result ra = finish(a);
    Result rb = finish(b);
    EXPECT_EQ(ra.exitCode, 0);
    EXPECT_EQ(rb.exitCode, 0);
    EXPECT_EQ(ra.out, alone["a"].out);
    EXPECT_EQ(rb.out, alone["b"].out);
    FileMap after = snapshot(dir_);
    FileMap want = expected;
    want["a.inc"] = want["b.inc"] = "(other)";
    EXPECT_EQ(after, want);
}

}  // namespace
