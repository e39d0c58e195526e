// Whole runs of the assembler in memory, for the unit tests and the fuzz
// targets: console streams that keep what they receive, and one run of an
// Assembler over a file system with those streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/Assembler.h"
#include "support/FileSystem.h"

namespace memrun {

// Where a stream's bytes go: kept up to a limit, beyond which they are
// counted and dropped.
struct Sink {
    std::string data;
    size_t limit = SIZE_MAX;
    bool truncated = false;
    size_t total = 0;  // bytes received, kept or not
};

// Opens a write stream into sink; data is complete once it is flushed or
// closed.
FILE* openSink(Sink& sink);

// One Assembler over fs, its console and error streams kept in memory (at
// most consoleLimit bytes each, every byte counted), standard input read
// from input (/dev/null when null).  The Assembler stays available after
// the run, for a look at its state.
class Run {
public:
    explicit Run(FileSystem& fs, size_t consoleLimit = SIZE_MAX, FILE* input = nullptr);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Assembler::run with the definition file "8085.defs" of fs unless
    // another is named; returns the exit code.
    int run(const std::vector<std::string>& arguments, const char* environment = nullptr,
            const std::string& definitionFile = "8085.defs");

    Assembler& assembler() { return *assembler_; }
    // Standard output and standard error so far.
    const Sink& out();
    const Sink& err();

private:
    Sink out_;
    Sink err_;
    FILE* input_;
    bool ownsInput_;
    std::unique_ptr<Assembler> assembler_;
};

}  // namespace memrun
