// The Windows side of the platform interface.
//
// File names are UTF-8 inside the program, as on Linux, so that a name
// written on the command line reaches the listing and the error lines with
// the same bytes on both systems; they become UTF-16 only here, at the calls
// into Windows.
#include "support/platform.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::wstring widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string narrow(const wchar_t* text, size_t length)
{
    if (length == 0)
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string result(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), n, nullptr, nullptr);
    return result;
}

// The new files of unfinished replacements, for the console control
// handler, which Windows runs on a thread of its own.  The lock keeps the
// handler from removing a file while the assembler puts it in place.  This
// is the one piece of process-wide state: an interrupt reaches the process,
// not a run.
constexpr int WATCH_SLOTS = 64;
std::wstring* watched[WATCH_SLOTS];

// Putting a new file in place of a held one: this many attempts, this many
// milliseconds apart (half a second in all).
constexpr int RENAME_ATTEMPTS = 11;
constexpr DWORD RENAME_PAUSE_MS = 50;
SRWLOCK watchLock = SRWLOCK_INIT;

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&watchLock); }
    ~Locked() { ReleaseSRWLockExclusive(&watchLock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

// Called with the lock held.
void watch(const std::wstring& path)
{
    for (auto& slot : watched) {
        if (slot == nullptr) {
            slot = new (std::nothrow) std::wstring(path);
            return;
        }
    }
    // All slots taken: this file is not removed on an interrupt.
}

// Called with the lock held.
void unwatch(const std::wstring& path)
{
    for (auto& slot : watched) {
        if (slot != nullptr && *slot == path) {
            delete slot;
            slot = nullptr;
            return;
        }
    }
}

// Ctrl+C, Ctrl+Break, closing the console window, logging off, shutting
// down: the new files go, and the process then ends as it would have.  The
// files were opened with FILE_SHARE_DELETE, so they can be removed while the
// assembler still has them open; Windows deletes them when the process ends.
BOOL WINAPI removeWatchedAndEnd(DWORD)
{
    AcquireSRWLockExclusive(&watchLock);  // held until the process ends
    for (auto& slot : watched) {
        if (slot != nullptr)
            DeleteFileW(slot->c_str());
    }
    return FALSE;  // the next handler, finally the system's, ends the process
}

std::string folderOf(const std::string& path)
{
    const size_t cut = fileNameStart(path);
    return path.substr(0, cut);
}

Replacement inPlace(const std::string& path)
{
    Replacement r;
    r.stream = _wfopen(widen(path).c_str(), L"wb");
    r.target = path;
    return r;
}

}  // namespace

size_t fileNameStart(std::string_view path)
{
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos)
        return separator + 1;
    // A drive letter without a folder: C:prog is prog in the current folder
    // of drive C.
    if (path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')))
        return 2;
    return 0;
}

std::vector<std::string> commandLineArguments(int, char**)
{
    // The C runtime's argv is in the ANSI code page, which cannot hold every
    // name; the UTF-16 command line can.
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(narrow(wide[i], std::wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

void prepareMemory() {}

void prepareConsole()
{
    // The console streams carry the same bytes as on Linux: no CR is added
    // before a line feed (the Windows console starts a new line on LF alone).
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

FILE* openForReading(const std::string& path)
{
    const std::wstring name = widen(path);
    // A folder is no file to read.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return nullptr;
    return _wfopen(name.c_str(), L"rb");
}

namespace {

// The volume and the file's number on it: what tells one file from another
// whatever the name it was opened by.
bool fileIdentity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE h = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

PathKind pathKind(const std::string& path)
{
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = GetLastError();
        return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? PathKind::MISSING : PathKind::OTHER;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::FOLDER : PathKind::OTHER;
}

bool folderEntries(const std::string& folder, std::vector<std::string>& names)
{
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(widen((folder.empty() ? std::string(".\\") : folder) + "*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    do {
        const std::string name = narrow(found.cFileName, std::wcslen(found.cFileName));
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

bool sameFile(const std::string& a, const std::string& b)
{
    BY_HANDLE_FILE_INFORMATION first{}, second{};
    return fileIdentity(a, first) && fileIdentity(b, second) &&
           first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::string programFolder(const char* argv0)
{
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            break;
        if (n < buf.size())
            return folderOf(narrow(buf.data(), n));
        if (buf.size() >= 32768)  // the longest path Windows has
            break;
        buf.resize(buf.size() * 2);
    }
    return folderOf(argv0 != nullptr ? argv0 : "");
}

bool isTerminal(FILE* stream)
{
    // NUL is a character device too, so _isatty alone takes it for a
    // terminal; only a console has a console mode.
    if (stream == nullptr)
        return false;
    const int fd = _fileno(stream);
    if (fd < 0 || _isatty(fd) == 0)
        return false;
    DWORD mode = 0;
    return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) != 0;
}

std::time_t currentTime()
{
    return std::time(nullptr);
}

std::tm localTime(std::time_t moment)
{
    std::tm t{};
    localtime_s(&t, &moment);
    return t;
}

std::tm universalTime(std::time_t moment)
{
    std::tm t{};
    gmtime_s(&t, &moment);
    return t;
}

Replacement openReplacement(const std::string& path)
{
    const std::wstring target = widen(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return inPlace(path);  // fails, as for any folder
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Replacement{};
    if (exists) {
        // A device (NUL, CON, COM1) is written in place.
        HANDLE h = CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            const DWORD type = GetFileType(h);
            CloseHandle(h);
            if (type != FILE_TYPE_DISK)
                return inPlace(path);
        }
    }

    const std::string base = path + ".zavro-" + std::to_string(GetCurrentProcessId()) + "-";
    Locked locked;
    std::string temporary;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int n = 0; n < 1000 && h == INVALID_HANDLE_VALUE; ++n) {
        temporary = base + std::to_string(n);
        h = CreateFileW(widen(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (h == INVALID_HANDLE_VALUE)
        return inPlace(path);  // no new file can be made in that folder
    if (GetFileType(h) != FILE_TYPE_DISK) {
        // A reserved device name (NUL.lst is NUL) opened the device itself.
        CloseHandle(h);
        return inPlace(path);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "wb");
    if (stream == nullptr) {
        if (fd < 0)
            CloseHandle(h);
        else
            _close(fd);
        DeleteFileW(widen(temporary).c_str());
        return Replacement{};
    }
    watch(widen(temporary));
    Replacement r;
    r.stream = stream;
    r.temporary = temporary;
    r.target = path;
    return r;
}

bool commitReplacement(const Replacement& replacement)
{
    if (replacement.temporary.empty())
        return true;
    const std::wstring temporary = widen(replacement.temporary);
    const std::wstring target = widen(replacement.target);
    // A virus scanner, a search indexer or an editor may hold the old file
    // (or the new one, just closed) open for a moment without letting it be
    // replaced: the move is tried again a few times before it counts as a
    // failure.  The lock is let go between the attempts, so that Ctrl+C
    // is not kept waiting.
    for (int attempt = 1;; ++attempt) {
        {
            Locked locked;
            if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
                unwatch(temporary);
                return true;
            }
            const DWORD error = GetLastError();
            const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                              error == ERROR_LOCK_VIOLATION;
            if (!held || attempt == RENAME_ATTEMPTS) {
                DeleteFileW(temporary.c_str());
                unwatch(temporary);
                return false;
            }
        }
        Sleep(RENAME_PAUSE_MS);
    }
}

void discardReplacement(const Replacement& replacement)
{
    if (replacement.temporary.empty())
        return;
    const std::wstring temporary = widen(replacement.temporary);
    Locked locked;
    DeleteFileW(temporary.c_str());
    unwatch(temporary);
}

namespace {

// A temporary file that only this stream uses and that Windows deletes when
// it is closed; while it is small it stays in the file cache.
FILE* temporaryStream()
{
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    if (n == 0 || n > MAX_PATH || GetTempFileNameW(folder, L"zav", 0, name) == 0)
        return nullptr;
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DeleteFileW(name);
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* stream = _fdopen(fd, "w+b");
    if (stream == nullptr)
        _close(fd);
    return stream;
}

}  // namespace

MemoryReader::MemoryReader(std::string bytes)
    : bytes_(std::move(bytes))
{
    stream_ = temporaryStream();
    if (stream_ == nullptr)
        return;
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), stream_) != bytes_.size() || std::fflush(stream_) != 0) {
        std::fclose(stream_);
        stream_ = nullptr;
        return;
    }
    std::rewind(stream_);
}

FILE* openDiscardingStream()
{
    return std::fopen("NUL", "wb");
}

MemoryWriter::MemoryWriter()
    : stream_(temporaryStream())
{
}

int MemoryWriter::close(std::string& bytes)
{
    bytes.clear();
    if (stream_ == nullptr)
        return 0;
    bool readBack = std::fflush(stream_) == 0;
    if (readBack) {
        std::rewind(stream_);
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, stream_)) > 0)
            bytes.append(buffer, got);
        readBack = std::ferror(stream_) == 0;
    }
    const int rc = std::fclose(stream_);
    stream_ = nullptr;
    return readBack ? rc : EOF;
}

void installSignalCleanup()
{
    SetConsoleCtrlHandler(removeWatchedAndEnd, TRUE);
}

}  // namespace platform
