// Output stream used for the console, the listing and the object file.
//
// A TextStream wraps a C stdio stream.  When `crlf` is set (listing and
// object files) every line feed written through the text functions is
// stored as CR LF; the console keeps plain LF.  `writeRaw` bypasses the
// translation (used for the binary image and the collected object text).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

class TextStream {
public:
    TextStream(FILE* file, bool crlf) : file_(file), crlf_(crlf) {}

    FILE* file() const { return file_; }
    bool crlf() const { return crlf_; }

    void put(char c);
    void write(const char* text, size_t length);
    void write(std::string_view text) { write(text.data(), text.size()); }
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vprintf(const char* format, va_list args);
    void writeRaw(const char* data, size_t length);
    void flush();
    // Whether a write to the stream has failed (its error state).
    bool failed() const { return std::ferror(file_) != 0; }

    // Bytes this stream may take; beyond them it writes one line that says
    // so and drops the rest.  A few source lines can ask for gigabytes of
    // listing (page fills, errors of huge fills, macro expansions), and no
    // real program comes near the limit the assembler sets.
    void setLimit(uint64_t bytes) { limit_ = bytes; }
    bool exhausted() const { return exhausted_; }

private:
    bool accept(size_t length);

    FILE* file_;
    bool crlf_;
    bool exhausted_ = false;
    uint64_t written_ = 0;
    uint64_t limit_ = UINT64_MAX;
};
