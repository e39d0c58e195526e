#include "driver/definitions.h"

#include "driver/AsmState.h"
#include "driver/Assembler.h"
#include "expr/Scanner.h"
#include "support/FileSystem.h"
#include "support/SourceReader.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolTable.h"

namespace {

// The field separator: space, tab, line feed, vertical tab, form feed or
// carriage return, the blanks of the source language.
bool isFieldBlank(char c)
{
    return chars::isBlank(static_cast<uint8_t>(c));
}

// Case conversion of letters; other characters stay as they are.
char lowerCase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char upperCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The encoding field "%02x.%01x": blanks, one or two hex digits, ".",
// blanks, one hex digit.  Parts that are missing leave their field 0.
OpcodeEntry parseEncoding(const char* p)
{
    OpcodeEntry e;
    while (isFieldBlank(*p))
        ++p;
    int digits = 0;
    unsigned value = 0;
    while (digits < 2 && hexValue(*p) >= 0) {
        value = value * 16 + static_cast<unsigned>(hexValue(*p++));
        ++digits;
    }
    if (digits == 0)
        return e;
    e.opcode = static_cast<uint8_t>(value);
    if (*p++ != '.')
        return e;
    while (isFieldBlank(*p))
        ++p;
    if (hexValue(*p) >= 0)
        e.length = static_cast<uint8_t>(hexValue(*p));
    return e;
}

}  // namespace

std::string findDefinitionFile(FileSystem& fs, const std::string& folder)
{
    const std::string beside = folder + "8085.defs";
    auto opens = [&fs](const std::string& path) {
        FILE* file = fs.openRead(path);
        if (file != nullptr)
            fs.close(file);
        return file != nullptr;
    };
    if (opens(beside))
        return beside;
    // Without a known folder there is no installed tree to look in.
    const std::string installed = folder + "../share/zavro/8085.defs";
    if (!folder.empty() && opens(installed))
        return installed;
    return beside;
}

bool loadDefinitions(Assembler& as, const std::string& path)
{
    FILE* file = as.fs.openRead(path);
    if (file == nullptr)
        return false;
    char line[SOURCE_LINE_SIZE];
    uint64_t budget = SOURCE_TEXT_PER_PASS_MAX;  // a file that never ends stops there
    SourceReader reader(file, budget);
    std::vector<OpcodeEntry>& table = as.opcodes.entries;
    // MNEMONIC symbols hold the index in 16 bits.
    while (table.size() <= 0xFFFF && reader.readLine(line, SOURCE_LINE_SIZE)) {
        int n = 0;
        while (line[n] != '\0' && !isFieldBlank(line[n]))
            ++n;
        if (n == 0 || line[0] == ';')
            continue;
        const uint16_t index = static_cast<uint16_t>(table.size());
        char lower[SOURCE_LINE_SIZE];
        char upper[SOURCE_LINE_SIZE];
        for (int i = 0; i < n; ++i) {
            lower[i] = lowerCase(line[i]);
            upper[i] = upperCase(line[i]);
        }
        const size_t length = static_cast<size_t>(n);
        as.symbols.addSymbol(std::string_view(lower, length), MNEMONIC, index);
        as.symbols.addSymbol(std::string_view(upper, length), MNEMONIC, index);
        table.push_back(line[n] == '\0' ? OpcodeEntry{} : parseEncoding(line + n + 1));
    }
    as.fs.close(file);
    return true;
}
