#include "statements/statement.h"

#include <string>

#include "directives/conditionals.h"
#include "directives/segments.h"
#include "driver/Assembler.h"
#include "listing/listing.h"
#include "macros/expansion.h"
#include "statements/encoding.h"
#include "support/messages.h"

static_assert(JOIN_BUFFER_SIZE > SOURCE_LINE_SIZE && JOIN_BUFFER_SIZE > EXPANSION_BUFFER_SIZE,
              "an operand field joined with its operation word fits");

namespace {

void joinRun(Scanner& sc, CharSource source, std::string_view word, JoinedWord& out, bool endAtComma)
{
    out.clear();
    out.push(word);
    sc.skipBlanks(source);
    for (;;) {
        uint8_t c = sc.nextChar(source);
        if (c == 0 || chars::isBlank(c) || c == '#' || c == ';') {
            sc.pushBack();
            break;
        }
        out.push(static_cast<char>(c));
        if (c == ',' && endAtComma)
            break;
    }
}

Symbol* findMnemonic(Assembler& as, const JoinedWord& joined)
{
    if (joined.overflowed())
        return nullptr;
    Symbol* s = as.symbols.findSymbol(joined.view());
    return (s != nullptr && s->type == MNEMONIC) ? s : nullptr;
}

void reportLabelMoved(Assembler& as, int pass, const Symbol* label, uint16_t oldValue, uint16_t newValue)
{
    if (pass == 1)
        as.reportError(msg::LABEL_MULTIPLY_DEFINED, label->name.c_str());
    else
        as.reportError(msg::LABEL_DIFFERS_IN_PASS_2, label->name.c_str(), oldValue, newValue);
}

bool isCommentWord(std::string_view w)
{
    return w.empty() || w[0] == ';' || w[0] == '*';
}

}  // namespace

void joinOperandField(Assembler& as, CharSource source, std::string_view word, JoinedWord& out)
{
    joinRun(as.scanner, source, word, out, false);
}

void extendWithRegister(Assembler& as, CharSource source, std::string_view word, JoinedWord& out)
{
    joinRun(as.scanner, source, word, out, true);
}

void processStatement(Assembler& as, CharSource source, int pass, uint32_t lineNumber, const char* text)
{
    Scanner& sc = as.scanner;
    AsmState& st = as.st;
    SymbolTable& symbols = as.symbols;

    bool column1 = true;
    sc.skipBlanks(source, &column1);
    std::string_view word = sc.readword(source);

    if (isSkippedLine(as, word)) {
        sc.skipToEnd(source);
        return;
    }
    if (isCommentWord(word)) {
        listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
        sc.skipToEnd(source);
        return;
    }

    // Label field.
    Symbol* label = nullptr;
    bool knownLabel = false;
    bool wordRead = false;  // the label field took the first word
    Symbol* symbol = symbols.findSymbol(word);
    if (symbol != nullptr && (symbol->type == LABEL || symbol->type == BIT)) {
        label = symbol;
        knownLabel = true;
        word = sc.readword(source);
        wordRead = true;
    } else if (symbol == nullptr && column1) {
        label = symbols.addSymbol(word, LABEL, currentLocation(as));
        if (label != nullptr)
            label->flags |= addressFlags(st.currentSegment);
        word = sc.readword(source);
        wordRead = true;
    }
    st.currentLabel = label;
    st.lineStartAddress = currentLocation(as);
    if (word == ":") {
        word = sc.readword(source);
        wordRead = true;
    }

    Symbol* op = isCommentWord(word) ? nullptr : wordRead ? symbols.findSymbol(word) : symbol;

    // A known address label is checked against the location; for directives
    // that set the label themselves the check compares the label's value
    // before and after the line instead.
    bool checkAfterDirective = false;
    uint16_t valueBefore = 0;
    if (knownLabel) {
        valueBefore = label->value;
        bool hadAddress = (label->flags & SYM_ADDRESS) != 0;
        if (op != nullptr && op->type == PSUDOOP && (op->traits & BINDS_OWN_LABEL) != 0)
            checkAfterDirective = hadAddress;
        else if (hadAddress && label->value != currentLocation(as))
            reportLabelMoved(as, pass, label, label->value, currentLocation(as));
        if ((label->flags & SYM_ASSIGNED) == 0) {
            label->value = currentLocation(as);
            label->flags |= addressFlags(st.currentSegment);
        }
    }

    if (isCommentWord(word)) {
        listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
        sc.skipToEnd(source);
        return;
    }

    if (op == nullptr) {
        std::string first(word);
        JoinedWord joined;
        joinOperandField(as, source, first, joined);
        if (Symbol* m = findMnemonic(as, joined)) {
            encodeInstruction(as, source, m, lineNumber, text);
        } else {
            as.reportError(msg::STRING_NOT_RECOGNISED, first.c_str(), joined.c_str() + first.size());
            listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
        }
        sc.skipToEnd(source);
        return;
    }

    switch (op->type) {
    case MNEMONIC: {
        const std::vector<OpcodeEntry>& table = as.opcodes.entries;
        if (op->value < table.size() && table[op->value].length == 0) {
            JoinedWord extended;
            extendWithRegister(as, source, word, extended);
            if (Symbol* m = findMnemonic(as, extended)) {
                encodeInstruction(as, source, m, lineNumber, text);
            } else {
                as.reportError(msg::LXI_MVI_ILLEGAL_OPERAND);
                listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
            }
        } else {
            encodeInstruction(as, source, op, lineNumber, text);
        }
        break;
    }
    case PSUDOOP:
        if ((op->traits & LISTS_BYTES) != 0) {
            uint16_t count = op->handler(as, source, pass);
            listLine(as, st.listFile, st.lineStartAddress, count, lineNumber, text);
        } else if ((op->traits & LISTS_VALUE) != 0) {
            op->handler(as, source, pass);
            uint16_t value = st.currentLabel != nullptr ? st.currentLabel->value : 0;
            listLine(as, st.listFile, value, ROW_VALUE, lineNumber, text);
        } else {
            listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
            op->handler(as, source, pass);
            if (checkAfterDirective && label->value != valueBefore)
                reportLabelMoved(as, pass, label, valueBefore, label->value);
        }
        break;
    case MACRO:
        expandMacro(as, source, op, pass, lineNumber, text);
        break;
    case LABEL:
    case CONST:
        as.reportError(msg::LABEL_INCORRECT_POSITION, std::string(word).c_str());
        listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
        break;
    default:
        as.reportError(msg::STRING_PARTIALLY_RECOGNISED, std::string(word).c_str());
        listLine(as, st.listFile, currentLocation(as), ROW_ADDRESS, lineNumber, text);
        break;
    }
    sc.skipToEnd(source);
}
