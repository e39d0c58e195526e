#include "listing/diagnostics.h"

#include <cstring>
#include <string>

#include "driver/AsmState.h"
#include "support/TextStream.h"
#include "support/messages.h"
#include "support/numtext.h"

void Diagnostics::reportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vreportError(format, args);
    va_end(args);
}

void Diagnostics::vreportError(const char* format, va_list args)
{
    // The whole error line is built once and written to each stream.
    std::string& line = line_;
    line.clear();
    if (st_.quietMode) {
        line += st_.currentFileName;
        line += ':';
    } else {
        line += msg::ERROR_LINE_PREFIX;
    }
    char number[16];
    line.append(number, static_cast<size_t>(numtext::dec4(number, st_.lineNumber) - number));
    line += st_.quietMode ? msg::ERROR_LINE_FILE_MARK : " ";
    if (std::strchr(format, '%') == nullptr) {
        line += format;
    } else {
        const size_t start = line.size();
        va_list copy;
        va_copy(copy, args);
        line.resize(start + 256);
        int n = vsnprintf(line.data() + start, 256, format, args);
        if (n >= 256) {
            line.resize(start + static_cast<size_t>(n) + 1);
            vsnprintf(line.data() + start, static_cast<size_t>(n) + 1, format, copy);
        }
        va_end(copy);
        line.resize(start + static_cast<size_t>(n < 0 ? 0 : n));
    }
    line += '\n';

    st_.lineHasError = true;
    if (st_.listingOn && st_.listFile != nullptr)
        st_.listFile->write(line);
    if (!isConsole(st_.listFile))
        console_.write(line);
    ++st_.errorCount;
}

void Diagnostics::writeErrorSummary(TextStream& stream) const
{
    if (st_.errorCount != 0)
        stream.printf(msg::ERRORS_SUMMARY, static_cast<int>(st_.errorCount), st_.errorCount != 1 ? 's' : ' ');
    else
        stream.write(msg::NO_ERRORS);
    stream.put('\n');
}
