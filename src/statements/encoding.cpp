#include "statements/encoding.h"

#include "directives/segments.h"
#include "driver/AsmState.h"
#include "driver/Assembler.h"
#include "driver/definitions.h"
#include "expr/evaluator.h"
#include "listing/listing.h"
#include "output/object_output.h"
#include "support/messages.h"
#include "symbols/Symbol.h"

uint16_t encodeInstruction(Assembler& as, CharSource source, const Symbol* mnemonic, uint32_t lineNumber,
                           const char* text)
{
    const std::vector<OpcodeEntry>& table = as.opcodes.entries;
    const OpcodeEntry entry = mnemonic->value < table.size() ? table[mnemonic->value] : OpcodeEntry{};
    if (entry.length == 1) {
        emitByte(as, currentLocation(as), entry.opcode);
    } else {
        uint16_t value = evaluate(as, source);
        emitInstruction(as, currentLocation(as), entry.opcode, entry.length, value);
    }
    listLine(as, as.st.listFile, currentLocation(as), entry.length, lineNumber, text);
    advanceLocation(as, entry.length);
    return entry.length;
}

void emitInstruction(Assembler& as, uint16_t address, uint8_t opcode, uint8_t length, uint16_t value)
{
    if (as.st.pass == 1)
        return;
    emitByte(as, address, opcode);
    if (length == 2 || length == 3)
        emitByte(as, static_cast<uint16_t>(address + 1), static_cast<uint8_t>(value & 0xFF));
    if (length == 3)
        emitByte(as, static_cast<uint16_t>(address + 2), static_cast<uint8_t>(value >> 8));
}

void emitByte(Assembler& as, uint16_t address, uint8_t byte)
{
    AsmState& st = as.st;
    int16_t offset = static_cast<int16_t>(address - st.lineStartAddress);
    if (st.pass == 1)
        return;
    if (st.codeLimitReached)
        return;
    if (st.bytesPlacedThisPass == PLACED_BYTES_PER_PASS_MAX) {
        st.codeLimitReached = true;
        as.reportError(msg::CODE_OUTPUT_LIMIT);
        return;
    }
    ++st.bytesPlacedThisPass;
    if (offset >= 0 && offset < LINE_BYTES_CAPACITY)
        st.lineBytes[offset] = byte;
    else
        as.reportError(msg::MEMORY_OVERFLOW);
    emitObject(as, st.objectFile, static_cast<uint16_t>(address - st.loadOffset), byte, false);
}
