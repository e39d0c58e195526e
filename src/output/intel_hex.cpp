/*
 * Formats pending bytes as Intel HEX text and leaves the collecting, the flushing and the end mark
 * to writeTextRecords, which calls back through kIntelHex.
 */
#include "output/intel_hex.h"

#include "output/object_output.h"
#include "output/record_writer.h"
#include "support/messages.h"
#include "support/numtext.h"

namespace {

// ":" count, address, type 00, data, checksum (two's complement of the sum).
static_assert(1 + 2 + 4 + 2 + 2 * HEX_RECORD_MAX + 2 + 1 <= RECORD_TEXT_MAX);
size_t writeHexRecord(char* buf, const PendingRecord& r)
{
    char* p = buf;
    *p++ = ':';
    p = numtext::hex2(p, r.count);
    p = numtext::hex4(p, r.address);
    p = numtext::hex2(p, 0);
    unsigned sum = r.count + (r.address & 0xFF) + (r.address >> 8);
    for (int i = 0; i < r.count; ++i) {
        p = numtext::hex2(p, r.bytes[i]);
        sum += r.bytes[i];
    }
    // Chosen so that all bytes of the record add up to zero modulo 256: the single byte 0x01 at
    // address 0 sums to 2, which gives 0xFE.
    p = numtext::hex2(p, (0u - sum) & 0xFF);
    *p++ = '\n';
    return static_cast<size_t>(p - buf);
}

const RecordFormat kIntelHex = {HEX_RECORD_MAX, msg::HEX_ALLOCATION_FAILURE,
                                writeHexRecord, ":00000001ff\n"};

}  // namespace

void writeIntelHex(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end)
{
    writeTextRecords(as, stream, address, byte, end, kIntelHex);
}
