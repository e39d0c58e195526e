#include "support/TextStream.h"

#include "support/messages.h"
#include "support/platform.h"

#include <cstring>
#include <string>

bool TextStream::accept(size_t length)
{
    if (exhausted_)
        return false;
    written_ += length;
    if (written_ <= limit_)
        return true;
    exhausted_ = true;
    for (const char* p = msg::OUTPUT_LIMIT_REACHED; *p != '\0'; ++p) {
        if (*p == '\n' && crlf_)
            platform::putUnlocked('\r', file_);
        platform::putUnlocked(*p, file_);
    }
    return false;
}

void TextStream::put(char c)
{
    if (!accept(1))
        return;
    if (c == '\n' && crlf_)
        platform::putUnlocked('\r', file_);
    platform::putUnlocked(c, file_);
}

void TextStream::write(const char* text, size_t length)
{
    if (!accept(length))
        return;
    if (!crlf_) {
        platform::writeUnlocked(text, length, file_);
        return;
    }
    const char* end = text + length;
    while (text < end) {
        const char* nl = static_cast<const char*>(memchr(text, '\n', static_cast<size_t>(end - text)));
        if (nl == nullptr) {
            platform::writeUnlocked(text, static_cast<size_t>(end - text), file_);
            return;
        }
        platform::writeUnlocked(text, static_cast<size_t>(nl - text), file_);
        platform::writeUnlocked("\r\n", 2, file_);
        text = nl + 1;
    }
}

void TextStream::vprintf(const char* format, va_list args)
{
    char local[512];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(local, sizeof local, format, args);
    if (n < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(n) < sizeof local) {
        write(local, static_cast<size_t>(n));
    } else {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(big.data(), big.size(), format, copy);
        write(big.data(), static_cast<size_t>(n));
    }
    va_end(copy);
}

void TextStream::printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
}

void TextStream::writeRaw(const char* data, size_t length)
{
    if (!accept(length))
        return;
    platform::writeUnlocked(data, length, file_);
}

void TextStream::flush()
{
    fflush(file_);
}
