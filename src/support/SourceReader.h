// Reading of DOS text files line by line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The buffer of one source line: 199 characters, line feed included, and
// the NUL.
constexpr int SOURCE_LINE_SIZE = 200;

// Reads a file as DOS text: CR and NUL bytes are dropped and a Ctrl-Z byte
// ends the file.  The file is read through a buffer of its own, so that a
// line costs a few instructions per character.
//
// Every byte taken from the file is subtracted from `budget`, which the
// caller may share between readers: when it is spent, the file ends there
// (a device that never ends, a line that never ends).
class SourceReader {
public:
    SourceReader(FILE* file, uint64_t& budget) : file_(file), budget_(budget) {}

    // Reads the next line, at most size - 1 characters, the line feed
    // included when it fits; the line is NUL-terminated.  Returns false at
    // the end of the file.
    bool readLine(char* line, int size);

    // Why the file ended: a read error, or the budget spent before the end.
    bool readError() const { return readError_; }
    bool limitReached() const { return limitReached_; }

private:
    bool fill();

    FILE* file_;
    uint64_t& budget_;
    bool ended_ = false;
    bool readError_ = false;
    bool limitReached_ = false;
    int pos_ = 0;
    int count_ = 0;
    static constexpr size_t BUFFER_SIZE = 8192;
    char buffer_[BUFFER_SIZE + 1];  // one byte more: readLine marks the end of a run in it
};
