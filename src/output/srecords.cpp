/*
 * Formats pending bytes as S1 records and hands kSRecords to writeTextRecords, which collects the
 * bytes and decides when a record is complete.
 */
#include "output/srecords.h"

#include "output/object_output.h"
#include "output/record_writer.h"
#include "support/messages.h"
#include "support/numtext.h"

namespace {

// "S1", count + 3, address, data, checksum (ones' complement of the sum).
static_assert(2 + 2 + 4 + 2 * SREC_RECORD_MAX + 2 + 1 <= RECORD_TEXT_MAX);
size_t writeSRecord(char* buf, const PendingRecord& r)
{
    char* p = buf;
    *p++ = 'S';
    *p++ = '1';
    // The count takes in two address bytes and the checksum besides the data; 26 data bytes give
    // 29.
    unsigned length = r.count + 3u;
    p = numtext::hex2(p, length);
    p = numtext::hex4(p, r.address);
    unsigned sum = length + (r.address & 0xFF) + (r.address >> 8);
    for (int i = 0; i < r.count; ++i) {
        p = numtext::hex2(p, r.bytes[i]);
        sum += r.bytes[i];
    }
    // One byte 0x01 at address 0 sums to 4 + 0 + 1 = 5, complemented to 0xFA.
    p = numtext::hex2(p, (sum & 0xFF) ^ 0xFF);
    *p++ = '\n';
    return static_cast<size_t>(p - buf);
}

const RecordFormat kSRecords = {SREC_RECORD_MAX, msg::SRECORD_ALLOCATION_FAILURE,
                                writeSRecord, "S9030000FC\n"};

}  // namespace

void writeSRecords(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end)
{
    writeTextRecords(as, stream, address, byte, end, kSRecords);
}
