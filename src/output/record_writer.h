// The procedure that the Intel HEX and S-record writers share: bytes are
// collected into the pending record, which is written out as a text record
// when a byte does not follow on, the record is full, or the end mark comes.
#pragma once

#include <cstdint>

#include <cstddef>

class Assembler;
class TextStream;
struct PendingRecord;

// The longest text record of either format, its line feed included.
constexpr size_t RECORD_TEXT_MAX = 80;

struct RecordFormat {
    int maxBytes;
    const char* allocationFailure;
    // Writes the text of one data record, line feed included, into out
    // (RECORD_TEXT_MAX bytes); returns its length.
    size_t (*formatRecord)(char* out, const PendingRecord& record);
    const char* endRecord;
};

void writeTextRecords(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end,
                      const RecordFormat& format);
