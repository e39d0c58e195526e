#include "run/Terminal.h"

#include <cstdio>

namespace zrun {

Terminal::Line Terminal::readLine(std::string& line)
{
    line.clear();
    for (;;) {
        const int next = readNow();
        if (next == NOTHING) {
            wait(-1);
            if (takeInterrupt())
                return Line::INTERRUPTED;
            continue;
        }
        if (next == END)
            return line.empty() ? Line::END : Line::READ;
        if (next == '\n')
            break;
        line += static_cast<char>(next);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return Line::READ;
}

bool Terminal::write(bool error, std::string_view text)
{
    FILE* stream = error ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && std::ferror(stream) == 0;
}

}  // namespace zrun
