// The procedure that the Intel HEX and S-record writers share: bytes are
// collected into the pending record, which is written out as a text record
// when a byte does not follow on, the record is full, or the end mark comes.
#pragma once

#include <cstdint>

class Assembler;
class TextStream;
struct PendingRecord;
class ObjectText;

struct RecordFormat {
    int maxBytes;
    const char* allocationFailure;
    void (*writeRecord)(ObjectText& text, const PendingRecord& record);
    const char* endRecord;
};

void writeTextRecords(Assembler& as, TextStream& stream, uint16_t address, uint8_t byte, bool end,
                      const RecordFormat& format);
