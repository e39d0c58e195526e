#include "driver/options.h"

#include <climits>
#include <cstdlib>
#include <cstdio>

#include "driver/Assembler.h"
#include "expr/literals.h"
#include "support/platform.h"

namespace {

const char* const kUsage[] = {
    "Usage : zavro <filename> [-<flags>]",
    "",
    "<flags>",
    "-? : Print Help",
    "-c : Redirect Listing to Console",
    "-f : Don't use Formfeed in .LST file for Page Throws",
    "-n : Sort symbols by Name rather than Value",
    "-s : Display Symbols on the console at the end of the Assembly",
    "-l : Turn Off Listing file generation (.LST)",
    "-v : Verbose errors Off",
    "-o : Turn Off Object file generation, intel format (.HEX/.BIN)",
    "-i : Ouput Intel Hex Output files (default)",
    "-b :       Binary Output files",
    "-m :       Motorola S-Record",
    "-I : INTEL Assembler compatibility Mode (ie. accept $-prefix on directives)",
    "-d : Debug mode, put symbols into intel format .HEX file",
    "-p : Print entire symbol table",
    "-w : Following number set number of Data Bytes to display between Assembley",
    "     address and line number in list output, -w6 is default, -w2 is minumum",
    "     for torve, Output is padded to nearest 8th byte",
    "-W : As above but no padding is done, ie. Tabs may not expand to correct place",
    "     Do not set to less than largest opcode.",
    "",
    "-0xxxx : Subtract hex number from all load addresses Output File.",
    "         For Example, if your code starts at 0F000H and your Eprom Programmer",
    "         Only has a limited amount of Ram at the low end, you would Assemble",
    "         with -0F000H. For an Intel Hex File, the offset is subtracted from",
    "         all the Load Addresses.",
    "         For Binary Format the Output File Size is reduced, as the data in ",
    "         the 0000H to 0EFFFH address range, in the example, need not be saved.",
    "",
};

bool isSeparator(char c)
{
    return c == ' ' || c == '-' || c == '/';
}

// The leading decimal number of text, read as strtol reads it (optional
// blanks and sign; no digits gives 0), kept to 16 bits.
uint16_t decimalOption(std::string_view text)
{
    std::string copy(text);
    long v = std::strtol(copy.c_str(), nullptr, 10);
    return static_cast<uint16_t>(v);
}

}  // namespace

void printUsage(Assembler& as)
{
    int written = 0;
    bool pause = platform::isTerminal(as.input);
    for (const char* line : kUsage) {
        as.console.printf("%s\n", line);
        if (++written % 23 == 0 && pause) {
            as.console.flush();
            std::fgetc(as.input);
        }
    }
    throw FatalExit{0};
}

void parseOptions(Assembler& as, std::string_view text)
{
    AsmState& st = as.st;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        if (i >= text.size())
            return;
        char letter = text[i];
        bool consumesWord = false;
        switch (letter) {
        case '?':
        case 'h':
        case 'H':
            printUsage(as);
        case 'a': st.quietMode = true; break;
        case 'b': st.objectFormat = BINARY_IMAGE; break;
        case 'c': st.listFile = &as.console; break;
        case 'd': st.debugSymbols = !st.debugSymbols; break;
        case 'f': st.formFeeds = !st.formFeeds; break;
        case 'i': st.objectFormat = INTEL_HEX; break;
        case 'I': break;
        case 'l': st.listingOn = !st.listingOn; break;
        case 'm': st.objectFormat = MOTOROLA_SRECORD; break;
        case 'n': st.sortByName = !st.sortByName; break;
        case 'o': st.objectOn = !st.objectOn; break;
        case 'p': st.printAllSymbols = !st.printAllSymbols; break;
        case 's': st.symbolsOnConsole = !st.symbolsOnConsole; break;
        case 'v': st.verboseErrors = false; break;
        case 'w':
        case 'W':
            st.bytesPerLine = decimalOption(text.substr(i + 1));
            if (letter == 'W')
                st.padDataColumn = false;
            consumesWord = true;
            break;
        case '0': {
            // The option text from the "0" on is a number in source syntax.
            std::string number(text.substr(i));
            as.scanner.setLine(number.c_str());
            as.scanner.clearPushBack();
            std::string word(as.scanner.readword(lineCharSource));
            as.scanner.setLine("");
            st.loadOffset = readNumber(as, word);
            consumesWord = true;
            break;
        }
        default:
            as.errorStream.printf("Unknown flag '%c'\n", letter);
            break;
        }
        if (consumesWord)
            while (i < text.size() && !isSeparator(text[i]))
                ++i;
        if (i < text.size())
            ++i;
    }
}

std::string buildFileName(const std::string& name, const char* extension)
{
    size_t lastSlash = name.find_last_of('/');
    size_t componentStart = lastSlash == std::string::npos ? 0 : lastSlash + 1;
    size_t dot = name.find('.', componentStart);
    std::string result = name.substr(0, dot);
    result += extension;
    return result;
}

const char* objectExtension(uint8_t objectFormat)
{
    switch (objectFormat) {
    case BINARY_IMAGE: return ".bin";
    case MOTOROLA_SRECORD: return ".mot";
    default: return ".hex";
    }
}
