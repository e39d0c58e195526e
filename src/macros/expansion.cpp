#include "macros/expansion.h"

#include <cstring>
#include <string>

#include "driver/AsmState.h"
#include "driver/Assembler.h"
#include "expr/Scanner.h"
#include "listing/listing.h"
#include "placing/placing.h"
#include "statements/statement.h"
#include "support/BoundedText.h"
#include "support/messages.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolTable.h"

namespace {

// Collects the arguments of a call in the free part of the macro store;
// their positions go into the scratch list.
void collectArguments(Assembler& as, CharSource source, std::string_view word)
{
    MacroStore& m = as.macros;
    Scanner& sc = as.scanner;
    int p = m.macroStoreUsed;
    auto put = [&m, &p](char c) {
        if (p < MACRO_STORE_SIZE - 1)
            m.macroStore[p++] = c;
    };
    m.scratchCount = 0;
    while (!word.empty() && word[0] != ';') {
        const int start = p;
        for (char c : word)
            put(c);
        for (;;) {
            uint8_t c = sc.nextChar(source);
            if (c == ',' || c == 0)
                break;
            if (c == ';') {
                sc.pushBack();
                break;
            }
            put(static_cast<char>(c));
        }
        // The store's last byte is kept for the terminator of a cut text.
        if (p < MACRO_STORE_SIZE)
            m.macroStore[p++] = '\0';
        if (m.scratchCount < MACRO_PARAMETERS_MAX && start < MACRO_STORE_SIZE)
            m.scratch[m.scratchCount++] = static_cast<uint16_t>(start);
        word = sc.readword(source);
    }
}

bool isParameterChar(char c)
{
    return chars::isLetter(static_cast<uint8_t>(c)) || chars::isDigit(static_cast<uint8_t>(c));
}

}  // namespace

std::optional<int> findParameter(const Assembler& as, int macroNumber, std::string_view name)
{
    const MacroStore& m = as.macros;
    const MacroEntry& e = m.macroTable[macroNumber];
    for (int i = 0; i < e.paramCount; ++i) {
        const char* p = m.macroStore + m.positionAt(static_cast<uint16_t>(e.params + 2 * i));
        if (std::strlen(p) == name.size() && std::memcmp(p, name.data(), name.size()) == 0)
            return i;
    }
    return std::nullopt;
}

void substituteParameters(Assembler& as, int macroNumber, BoundedText<EXPANSION_BUFFER_SIZE>& buffer)
{
    const MacroStore& m = as.macros;
    const MacroEntry& e = m.macroTable[macroNumber];
    const char* p = m.macroStore + e.body;
    const char* end = m.macroStore + e.bodyEnd;
    buffer.clear();
    while (p < end && *p != '\0') {
        if (*p != '@') {
            // A run of text at once, as far as the buffer has room.
            const char* run = p;
            while (p < end && *p != '@' && *p != '\0')
                ++p;
            buffer.push(std::string_view(run, static_cast<size_t>(p - run)));
            continue;
        }
        char next = p + 1 < end ? p[1] : '\0';
        if (next == '\0')
            break;
        if (next == '@') {
            buffer.push('@');
            p += 2;
            continue;
        }
        const char* name = p + 1;
        const char* nameEnd = name;
        while (nameEnd < end && isParameterChar(*nameEnd))
            ++nameEnd;
        std::string_view n(name, static_cast<size_t>(nameEnd - name));
        std::optional<int> index = findParameter(as, macroNumber, n);
        if (!index) {
            as.reportError(msg::MACRO_PARAMETER_NOT_FOUND, std::string(n).c_str());
            break;
        }
        if (*index < m.scratchCount)
            buffer.push(std::string_view(m.macroStore + m.scratch[*index]));
        p = nameEnd;
    }
    if (buffer.overflowed())
        as.reportError(msg::EXPANSION_TOO_LONG);
}

void expandMacro(Assembler& as, CharSource source, const Symbol* macro, int pass, uint32_t lineNumber,
                 const char* lineText)
{
    Scanner& sc = as.scanner;
    MacroStore& m = as.macros;
    std::string_view word = sc.readword(source);
    const Symbol* s = as.symbols.findSymbol(word);
    if (s != nullptr && (s->traits & STARTS_MACRO) != 0) {
        // The definition line of a macro that exists: its lines are recorded
        // (pass 1) or listed (pass 2) again, and belong to no macro.
        if (m.expansionDepth > 0) {
            as.reportError(msg::NOT_IN_EXPANSION);
            listLine(as, as.st.listFile, as.segments.location(), ROW_ADDRESS, lineNumber, lineText);
            return;
        }
        as.st.pass.macroRecording = true;
        m.recordingMacro = NO_MACRO;
        if (pass == 2)
            listLine(as, as.st.listFile, as.segments.location(), ROW_ADDRESS, lineNumber, lineText);
        return;
    }
    const bool tooDeep = m.expansionDepth >= MACRO_NESTING_MAX;
    if (tooDeep || as.st.pass.expandedStatementsThisPass >= EXPANDED_STATEMENTS_PER_PASS_MAX) {
        as.reportError(tooDeep ? msg::MACRO_NESTING_TOO_DEEP : msg::MACRO_EXPANSION_LIMIT);
        sc.skipToEnd(source);
        listLine(as, as.st.listFile, as.segments.location(), ROW_ADDRESS, lineNumber, lineText);
        return;
    }
    collectArguments(as, source, word);
    sc.skipToEnd(source);
    const int number = macro->value;
    if (number >= m.macroCount) {
        listLine(as, as.st.listFile, as.segments.location(), ROW_ADDRESS, lineNumber, lineText);
        return;
    }
    BoundedText<EXPANSION_BUFFER_SIZE>& buffer = m.expansionBuffers[m.expansionDepth];
    substituteParameters(as, number, buffer);

    const Scanner::TextPosition outer = sc.savePosition();
    ++m.expansionDepth;
    sc.beginExpansion(buffer.c_str());
    const int level = sc.sourceDepth();
    for (bool first = true; sc.sourceDepth() >= level; first = false) {
        sc.beginExpansionLine();
        ++as.st.pass.expandedStatementsThisPass;
        processStatement(as, CharSource::EXPANSION, pass, lineNumber, first ? lineText : "+\n");
    }
    --m.expansionDepth;
    sc.restorePosition(outer);
    sc.lastChar = 0;
    sc.clearPushBack();
}

uint16_t handleEndm(Assembler& as, CharSource, int)
{
    if (as.scanner.charSource != CharSource::EXPANSION)
        as.reportError(msg::EXPANSION_TOO_MANY_ENDM);
    as.scanner.popCharSource();
    return 0;
}
