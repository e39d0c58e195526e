#include "support/SourceReader.h"

#include <cstring>

bool SourceReader::fill()
{
    if (ended_)
        return false;
    pos_ = count_ = 0;
    if (budget_ == 0) {
        // Spent: the file ends here unless it has ended anyway.
        ended_ = true;
        if (std::fgetc(file_) != EOF)
            limitReached_ = true;
        else
            readError_ = std::ferror(file_) != 0;
        return false;
    }
    size_t want = budget_ < BUFFER_SIZE ? static_cast<size_t>(budget_) : BUFFER_SIZE;
    size_t n = std::fread(buffer_, 1, want, file_);
    budget_ -= n;
    count_ = static_cast<int>(n);
    if (n == 0) {
        ended_ = true;
        readError_ = std::ferror(file_) != 0;
    }
    return n != 0;
}

bool SourceReader::readLine(char* line, int size)
{
    int n = 0;
    const int limit = size - 1;
    while (n < limit) {
        if (pos_ == count_ && !fill())
            break;
        char* src = buffer_ + pos_;
        const int run = count_ - pos_ < limit - n ? count_ - pos_ : limit - n;
        // The ordinary characters of the run, up to the first LF, CR, NUL or
        // Ctrl-Z, found in one search: the run's end is a NUL meanwhile.
        const char after = src[run];
        src[run] = '\0';
        const int take = static_cast<int>(std::strcspn(src, "\n\r\x1a"));
        src[run] = after;
        std::memcpy(line + n, src, static_cast<size_t>(take));
        n += take;
        pos_ += take;
        if (take == run)
            continue;
        const char c = buffer_[pos_++];
        if (c == '\n') {
            line[n++] = c;
            break;
        }
        if (c == 0x1A) {
            ended_ = true;
            count_ = pos_ = 0;
            break;
        }
        // CR or NUL: dropped, and so is the rest of a run of them (a file of
        // NUL bytes).
        while (pos_ < count_ && (buffer_[pos_] == '\0' || buffer_[pos_] == '\r'))
            ++pos_;
    }
    line[n] = '\0';
    return n > 0;
}
