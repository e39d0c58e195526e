#include "listing/diagnostics.h"

#include <string>

#include "symbols/SymbolTable.h"

int Diagnostics::reportError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vreportError(format, args);
    va_end(args);
    return 0;
}

int Diagnostics::vreportError(const char* format, va_list args)
{
    char local[512];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(local, sizeof local, format, args);
    std::string big;
    const char* message = local;
    if (n >= static_cast<int>(sizeof local)) {
        big.assign(static_cast<size_t>(n) + 1, '\0');
        vsnprintf(big.data(), big.size(), format, copy);
        message = big.c_str();
    } else if (n < 0) {
        local[0] = '\0';
    }
    va_end(copy);

    st_.lineHasError = true;
    if (st_.listingOn && st_.listFile != nullptr)
        writeErrorLine(*st_.listFile, message);
    if (!isConsole(st_.listFile))
        writeErrorLine(console_, message);
    ++st_.errorCount;
    return 0;
}

void Diagnostics::writeErrorLine(TextStream& stream, const char* message) const
{
    if (st_.quietMode)
        stream.printf("%s:%04u:ERROR ", st_.currentFileName.c_str(), st_.lineNumber);
    else
        stream.printf("** ERROR Line %04u ", st_.lineNumber);
    stream.write(message, std::char_traits<char>::length(message));
    stream.put('\n');
}

void Diagnostics::writeSummary(TextStream& stream, const SymbolTable& symbols) const
{
    stream.put('\n');
    unsigned undefined = 0;
    for (int i = 0; i < SymbolTable::SYMBOL_SLOTS; ++i) {
        const Symbol* s = symbols.slot(i);
        if (s != nullptr && s->type == LABEL && s->flags == 0)
            ++undefined;
    }
    if (undefined != 0) {
        stream.printf("- %3u Undefined Label%c\n", undefined, undefined != 1 ? 's' : ' ');
        for (int i = 0; i < SymbolTable::SYMBOL_SLOTS; ++i) {
            const Symbol* s = symbols.slot(i);
            if (s != nullptr && s->type == LABEL && s->flags == 0)
                stream.printf("          %s\n", s->name.c_str());
        }
    } else {
        stream.write("- No Undefined Labels\n");
    }
    if (st_.errorCount != 0)
        stream.printf("- %3u Error%c\n", st_.errorCount, st_.errorCount != 1 ? 's' : ' ');
    else
        stream.write("- No Errors\n");
    stream.put('\n');
}
