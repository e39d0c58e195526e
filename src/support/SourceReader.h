// Reading of DOS text files line by line.
#pragma once

#include <cstdio>

// Reads a file as DOS text: CR and NUL bytes are dropped and a Ctrl-Z byte
// ends the file.  The file is read through a buffer of its own, so that a
// line costs a few instructions per character.
class SourceReader {
public:
    explicit SourceReader(FILE* file) : file_(file) {}

    // Reads the next line, at most size - 1 characters, the line feed
    // included when it fits; the line is NUL-terminated.  Returns false at
    // the end of the file.
    bool readLine(char* line, int size);

private:
    bool fill();

    FILE* file_;
    bool ended_ = false;
    int pos_ = 0;
    int count_ = 0;
    char buffer_[8192];
};
