// The POSIX side of the platform interface.
#include "support/platform.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The new files of unfinished replacements, for the signal handler.  This
// is the one piece of process-wide state: a signal reaches the process, not
// a run.  Slots are changed only while the watched signals are blocked, so
// the handler never sees a name being freed.
constexpr int WATCH_SLOTS = 64;
std::atomic<char*> watched[WATCH_SLOTS];

const int kWatchedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

class SignalsBlocked {
public:
    SignalsBlocked()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int s : kWatchedSignals)
            sigaddset(&set, s);
        sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t saved_;
};

void watch(const std::string& path)
{
    char* copy = strdup(path.c_str());
    if (copy == nullptr)
        return;
    for (auto& slot : watched) {
        char* expected = nullptr;
        if (slot.compare_exchange_strong(expected, copy))
            return;
    }
    std::free(copy);  // all slots taken: this file is not removed on a signal
}

void unwatch(const std::string& path)
{
    for (auto& slot : watched) {
        char* name = slot.load();
        if (name != nullptr && path == name) {
            slot.store(nullptr);
            std::free(name);
            return;
        }
    }
}

extern "C" void removeWatchedAndEnd(int signal)
{
    for (auto& slot : watched) {
        char* name = slot.load();
        if (name != nullptr)
            unlink(name);
    }
    // The handler was installed with SA_RESETHAND and SA_NODEFER: raising
    // the signal again ends the process the way the signal would have.
    raise(signal);
}

std::string folderOf(const std::string& path)
{
    return path.substr(0, fileNameStart(path));
}

Replacement inPlace(const std::string& path)
{
    Replacement r;
    r.stream = std::fopen(path.c_str(), "wb");
    r.target = path;
    return r;
}

}  // namespace

std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void prepareConsole() {}

void prepareMemory()
{
#if defined(__GLIBC__)
    // The heap grows a megabyte at a time, and blocks up to that size (the
    // symbol records take 130 KiB) come from it rather than from a mapping
    // of their own.  Memory that is never touched costs nothing.
    mallopt(M_TOP_PAD, 1 << 20);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

FILE* openForReading(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    // A folder opens here and then fails to read: it is no file to read.
    struct stat info {};
    if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

size_t fileNameStart(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

PathKind pathKind(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::MISSING : PathKind::OTHER;
    return S_ISDIR(st.st_mode) ? PathKind::FOLDER : PathKind::OTHER;
}

bool folderEntries(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return true;
}

bool sameFile(const std::string& a, const std::string& b)
{
    struct stat first {}, second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string programFolder(const char* argv0)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        return folderOf(buf);
    }
    return folderOf(argv0 != nullptr ? argv0 : "");
}

bool isTerminal(FILE* stream)
{
    if (stream == nullptr)
        return false;
    int fd = fileno(stream);
    return fd >= 0 && isatty(fd) != 0;
}

std::time_t currentTime()
{
    return std::time(nullptr);
}

std::tm localTime(std::time_t moment)
{
    std::tm t{};
    localtime_r(&moment, &t);
    return t;
}

std::tm universalTime(std::time_t moment)
{
    std::tm t{};
    gmtime_r(&moment, &t);
    return t;
}

Replacement openReplacement(const std::string& path)
{
    std::string target = path;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // Replace the file the link points to and keep the link.
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return inPlace(path);  // a dangling link: written as before
        target = real;
        std::free(real);
    }
    const bool exists = stat(target.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode))
        return inPlace(path);  // a device or a pipe; a folder fails here
    if (exists && access(target.c_str(), W_OK) != 0)
        return Replacement{};

    const std::string base = target + ".zavro-" + std::to_string(getpid()) + "-";
    SignalsBlocked blocked;
    std::string temporary;
    int fd = -1;
    for (int n = 0; n < 1000 && fd < 0; ++n) {
        temporary = base + std::to_string(n);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return inPlace(path);  // no new file can be made in that folder
    if (exists)
        fchmod(fd, info.st_mode & 07777);
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        unlink(temporary.c_str());
        return Replacement{};
    }
    watch(temporary);
    Replacement r;
    r.stream = stream;
    r.temporary = temporary;
    r.target = target;
    return r;
}

bool commitReplacement(const Replacement& replacement)
{
    if (replacement.temporary.empty())
        return true;
    SignalsBlocked blocked;
    bool ok = std::rename(replacement.temporary.c_str(), replacement.target.c_str()) == 0;
    if (!ok)
        unlink(replacement.temporary.c_str());
    unwatch(replacement.temporary);
    return ok;
}

void discardReplacement(const Replacement& replacement)
{
    if (replacement.temporary.empty())
        return;
    SignalsBlocked blocked;
    unlink(replacement.temporary.c_str());
    unwatch(replacement.temporary);
}

MemoryReader::MemoryReader(std::string bytes)
    : bytes_(std::move(bytes))
{
    // fmemopen refuses a size of 0: an empty file is read from /dev/null.
    stream_ = bytes_.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes_.data(), bytes_.size(), "rb");
}

FILE* openDiscardingStream()
{
    return std::fopen("/dev/null", "wb");
}

MemoryWriter::MemoryWriter()
    : stream_(open_memstream(&data_, &size_))
{
}

int MemoryWriter::close(std::string& bytes)
{
    if (stream_ == nullptr)
        return 0;
    const int rc = std::fclose(stream_);
    stream_ = nullptr;
    bytes.assign(data_ != nullptr ? data_ : "", size_);
    std::free(data_);
    data_ = nullptr;
    size_ = 0;
    return rc;
}

void installSignalCleanup()
{
    for (int s : kWatchedSignals) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = removeWatchedAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(s, &action, nullptr);
    }
}

}  // namespace platform
