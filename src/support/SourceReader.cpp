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
    size_t want = budget_ < sizeof buffer_ ? static_cast<size_t>(budget_) : sizeof buffer_;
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
        const unsigned char* src = reinterpret_cast<const unsigned char*>(buffer_) + pos_;
        int run = count_ - pos_;
        if (run > limit - n)
            run = limit - n;
        // Up to the line feed at once when that part holds no CR, NUL or Ctrl-Z.
        const void* nl = std::memchr(src, '\n', static_cast<size_t>(run));
        const size_t take = nl != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(nl) - src)
                                          : static_cast<size_t>(run);
        if (!std::memchr(src, '\r', take) && !std::memchr(src, 0, take) && !std::memchr(src, 0x1A, take)) {
            std::memcpy(line + n, src, take);
            n += static_cast<int>(take);
            pos_ += static_cast<int>(take);
            if (nl == nullptr)
                continue;
            line[n++] = '\n';
            ++pos_;
            break;
        }
        // Otherwise the run of ordinary characters (all above Ctrl-Z).
        int i = 0;
        while (i < run && src[i] > 0x1A)
            line[n++] = static_cast<char>(src[i++]);
        pos_ += i;
        if (i == run)
            continue;
        char c = buffer_[pos_++];
        if (c == 0x1A) {
            ended_ = true;
            count_ = pos_ = 0;
            break;
        }
        if (c == '\r' || c == '\0') {
            // Dropped, and so is the rest of a run of them (a file of NUL bytes).
            while (pos_ < count_ && (buffer_[pos_] == '\0' || buffer_[pos_] == '\r'))
                ++pos_;
            continue;
        }
        line[n++] = c;
        if (c == '\n')
            break;
    }
    line[n] = '\0';
    return n > 0;
}
