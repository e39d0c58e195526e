#include "output/record_writer.h"

#include "driver/Assembler.h"
#include "output/object_output.h"
#include "support/TextStream.h"

void writeTextRecords(Assembler& as, TextStream& sink, uint16_t address, uint8_t byte, bool end,
                      const RecordFormat& format)
{
    ObjectText& text = as.object.text;
    PendingRecord& p = as.object.pending;
    if (!text.allocated() && !text.allocate()) {
        as.console.write(format.allocationFailure);
        throw FatalExit{1};
    }
    bool continues = !p.first && !end && address == static_cast<uint16_t>(p.lastAddress + 1) &&
                     p.count < format.maxBytes;
    if (!continues) {
        if (p.count != 0) {
            char record[RECORD_TEXT_MAX];
            text.append(sink, record, format.formatRecord(record, p));
        }
        p.count = 0;
        p.address = address;
        p.first = false;
    }
    if (end) {
        text.append(sink, format.endRecord, std::char_traits<char>::length(format.endRecord));
        text.writeOut(sink);
        return;
    }
    p.bytes[p.count++] = byte;
    p.lastAddress = address;
}
