#include "support/SourceReader.h"

#include <algorithm>
#include <cstring>

bool SourceReader::fill()
{
    if (ended_)
        return false;
    pos_ = count_ = 0;
    nextCR_ = nextNUL_ = nextEOF_ = nextSpecial_ = -1;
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
    size_t n = std::fread(buffer_.get(), 1, want, file_);
    budget_ -= n;
    count_ = static_cast<int>(n);
    if (n == 0) {
        ended_ = true;
        readError_ = std::ferror(file_) != 0;
    }
    return n != 0;
}

int SourceReader::nextOf(int& next, char c)
{
    if (next <= pos_) {
        const int end = std::min(count_, pos_ + SEARCH_AHEAD);
        const void* found = std::memchr(buffer_.get() + pos_, c, static_cast<size_t>(end - pos_));
        next = found != nullptr ? static_cast<int>(static_cast<const char*>(found) - buffer_.get()) : end;
    }
    return next;
}

int SourceReader::nextSpecial()
{
    if (nextSpecial_ <= pos_)
        nextSpecial_ = std::min({nextOf(nextCR_, '\r'), nextOf(nextNUL_, '\0'), nextOf(nextEOF_, '\x1a')});
    return nextSpecial_;
}

int SourceReader::readLineRest(char* line, int size)
{
    int n = 0;
    const int limit = size - 1;
    while (n < limit) {
        if (pos_ == count_ && !fill())
            break;
        const int special = nextSpecial();
        // The ordinary characters up to the next special byte, the end of
        // the buffer or the end of the room in line.
        const char* src = buffer_.get() + pos_;
        const int run = special - pos_ < limit - n ? special - pos_ : limit - n;
        const void* lf = std::memchr(src, '\n', static_cast<size_t>(run));
        const int take = lf != nullptr ? static_cast<int>(static_cast<const char*>(lf) - src) + 1 : run;
        std::memcpy(line + n, src, static_cast<size_t>(take));
        n += take;
        pos_ += take;
        if (lf != nullptr)
            break;
        if (pos_ != special || special == count_)
            continue;
        // CR or NUL: dropped; Ctrl-Z: the end of the file; any other byte
        // ends the stretch searched so far, and the search goes on.
        const char c = buffer_[static_cast<size_t>(pos_)];
        if (c == 0x1A) {
            ended_ = true;
            count_ = pos_ = 0;
            break;
        }
        if (c == '\r' || c == '\0')
            ++pos_;
    }
    line[n] = '\0';
    return n;
}
