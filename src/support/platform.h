// What the assembler needs from the operating system beyond the standard
// library: the command line and the console streams, file names and
// reading files, what a path names and what a folder holds, the folder of
// the running program, whether a stream is a
// terminal, the clock of the page header, output files replaced only when
// complete, and the removal of unfinished output files when the process is
// ended by a signal or a console interrupt.  One implementation per
// operating system (platform.cpp for POSIX, platform_windows.cpp); nothing
// outside this interface depends on the system it runs on.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The command-line arguments after the program name, in UTF-8 on every
// system (Windows hands them over in UTF-16).
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Makes the console streams carry exactly the bytes the program writes (on
// Windows the C runtime would add a CR before every line feed).
void prepareConsole();

// Lets the heap grow in one step at the start of a run instead of many
// small ones: a run allocates a few hundred kilobytes (the symbol records,
// the read and write buffers), and each step of the heap is a system call.
void prepareMemory();

// Opens a file for reading in binary mode; the name is UTF-8.  A folder
// does not open.
FILE* openForReading(const std::string& path);

// Where the last component of a path begins: after its last folder
// separator ("/"; on Windows also "\", and the ":" of a drive letter as in
// C:prog).  0 when the path has none.
size_t fileNameStart(std::string_view path);

// Writing to a stream that only this thread uses, without taking its lock
// (the console is written a few bytes at a time).
#if defined(_WIN32)
inline void writeUnlocked(const char* data, size_t length, FILE* stream) { std::fwrite(data, 1, length, stream); }
#else
inline void writeUnlocked(const char* data, size_t length, FILE* stream) { fwrite_unlocked(data, 1, length, stream); }
#endif

// What a path names: nothing, a folder, or something else (a file, a
// device).
enum class PathKind { MISSING, FOLDER, OTHER };
PathKind pathKind(const std::string& path);

// The names of the entries of a folder ("" for the current one), "." and
// ".." left out; false when the folder cannot be read.
bool folderEntries(const std::string& folder, std::vector<std::string>& names);

// Whether two names lead to the same existing file (through links, other
// spellings of the folders, or on Windows other letter cases).  False when
// either does not exist.
bool sameFile(const std::string& a, const std::string& b);

// The folder that holds the running program, ending in the folder
// separator; argv0 (the program's first argument) is the fallback when the
// system cannot tell.  Empty when neither gives a folder.
std::string programFolder(const char* argv0);

// Whether stream is an interactive terminal (never when it is null).
bool isTerminal(FILE* stream);

// The current time, and a moment broken down in local time or in UTC.
std::time_t currentTime();
std::tm localTime(std::time_t moment);
std::tm universalTime(std::time_t moment);

// An output file under construction.  Its bytes go to a new file with a
// unique name in the folder of the target and take the target's place only
// when it is committed; until then a previous file of that name stays as it
// was.  Targets that are not plain files (a device, a pipe), and plain files
// in a folder where no new file can be made, are written in place
// (`temporary` is empty).
struct Replacement {
    FILE* stream = nullptr;  // null when the target cannot be written
    std::string temporary;   // the new file; empty when writing in place
    std::string target;      // the file it replaces (symbolic links followed)
};

// Opens a replacement for path, in binary mode.  The new file takes the
// permissions of the file it replaces (or the usual ones of a new file).
// While it exists it is removed if the process ends by one of the signals
// watched by installSignalCleanup.
Replacement openReplacement(const std::string& path);

// After the stream has been closed: puts the new file in place of the
// target.  Returns false (and removes the new file) when that fails.
bool commitReplacement(const Replacement& replacement);

// After the stream has been closed: removes the new file, leaving the
// target as it was.
void discardReplacement(const Replacement& replacement);

// Streams on bytes in memory, for the in-memory file system
// (MemoryFileSystem).  On POSIX they are the C library's memory streams; on
// Windows, which has none, temporary files that are deleted when closed.
//
// A stream that reads a copy of the bytes it is given.
class MemoryReader {
public:
    explicit MemoryReader(std::string bytes);
    ~MemoryReader() { close(); }
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;
    FILE* stream() const { return stream_; }  // null when it could not be made
    // Closes the stream; returns what fclose returns.
    int close()
    {
        FILE* stream = stream_;
        stream_ = nullptr;
        return stream != nullptr ? std::fclose(stream) : 0;
    }

private:
    std::string bytes_;
    FILE* stream_ = nullptr;
};

// A stream that takes what is written to it and keeps none of it (the
// system's null device), in binary mode; null when it cannot be opened.
FILE* openDiscardingStream();

// A stream that collects the bytes written to it.
class MemoryWriter {
public:
    MemoryWriter();
    ~MemoryWriter()
    {
        std::string ignored;
        close(ignored);
    }
    MemoryWriter(const MemoryWriter&) = delete;
    MemoryWriter& operator=(const MemoryWriter&) = delete;
    FILE* stream() const { return stream_; }  // null when it could not be made
    // Closes the stream and leaves what was written in bytes; returns what
    // fclose returns.
    int close(std::string& bytes);

private:
    FILE* stream_ = nullptr;
    char* data_ = nullptr;  // the POSIX memory stream's buffer
    size_t size_ = 0;
};

// Makes interrupt, termination, hang-up and broken-pipe signals remove the
// new files of unfinished replacements before the process ends by the
// signal as it otherwise would.  Signals that are ignored stay ignored.
void installSignalCleanup();

}  // namespace platform
