// Where the assembler's files come from and go to.
//
// The command-line program uses the real file system; tests and the fuzzer
// use MemoryFileSystem so that a whole run happens in memory.  Files are
// plain stdio streams either way, opened in binary mode: the assembler does
// its own DOS text handling (CR and NUL dropped on input, CR LF on output).
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

class FileSystem {
public:
    virtual ~FileSystem() = default;
    // Returns nullptr when the file cannot be opened.
    virtual FILE* openRead(const std::string& path) = 0;
    virtual FILE* openWrite(const std::string& path) = 0;
    // Closes a stream obtained from this file system; returns 0 on success.
    virtual int close(FILE* file) = 0;
};

class RealFileSystem : public FileSystem {
public:
    FILE* openRead(const std::string& path) override;
    FILE* openWrite(const std::string& path) override;
    int close(FILE* file) override;
};

// A file system held in a map of names to contents.  Written files appear
// in the map when they are closed.
class MemoryFileSystem : public FileSystem {
public:
    ~MemoryFileSystem() override;
    FILE* openRead(const std::string& path) override;
    FILE* openWrite(const std::string& path) override;
    int close(FILE* file) override;

    std::map<std::string, std::string> files;

private:
    struct Writer {
        std::string path;
        char* data = nullptr;
        size_t size = 0;
    };
    std::map<FILE*, std::unique_ptr<Writer>> writers_;
    std::map<FILE*, std::unique_ptr<std::string>> readers_;
};
