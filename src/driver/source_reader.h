// Reading of DOS text files line by line.
#pragma once

#include <cstdio>

// Reads the next line: CR and NUL bytes are dropped and a Ctrl-Z byte ends
// the file (`ended` remembers it).  At most size - 1 characters are read, the
// line feed included when it fits; the line is NUL-terminated.  Returns
// false at the end of the file.
inline bool readTextLine(FILE* file, char* line, int size, bool& ended)
{
    int n = 0;
    while (!ended && n < size - 1) {
        int c = getc_unlocked(file);
        if (c == EOF || c == 0x1A) {
            ended = true;
            break;
        }
        if (c == '\r' || c == 0)
            continue;
        line[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    return n > 0;
}
