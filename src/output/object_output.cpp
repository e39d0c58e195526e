#include "output/object_output.h"

#include <cstring>
#include <new>

#include "driver/Assembler.h"
#include "output/binary_image.h"
#include "output/intel_hex.h"
#include "output/srecords.h"
#include "support/messages.h"

std::unique_ptr<uint8_t[]> allocateFarBlock(size_t units)
{
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[units * 16]);
}

bool ObjectText::allocate()
{
    block_.reset(new (std::nothrow) char[OBJECT_TEXT_SIZE]);
    fill_ = 0;
    return block_ != nullptr;
}

void ObjectText::append(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        size_t need = text[i] == '\n' ? 2 : 1;
        if (fill_ + need > OBJECT_TEXT_SIZE)
            writeOut();
        if (text[i] == '\n')
            block_[fill_++] = '\r';
        block_[fill_++] = text[i];
    }
}

void ObjectText::writeOut()
{
    if (file_ != nullptr && fill_ != 0)
        file_->writeRaw(block_.get(), fill_);
    fill_ = 0;
}

void emitObject(Assembler& as, TextStream* stream, uint16_t address, uint8_t byte, bool end)
{
    // The end mark also reaches a writer that has received bytes while
    // output was on, so that the records it collected are never lost.
    if (stream == nullptr || (!as.st.objectOn && !(end && as.st.objectReceivedBytes)))
        return;
    if (!end)
        as.st.objectReceivedBytes = true;
    switch (as.st.objectFormat) {
    case BINARY_IMAGE: writeBinaryImage(as, *stream, address, byte, end); break;
    case MOTOROLA_SRECORD: writeSRecords(as, *stream, address, byte, end); break;
    default: writeIntelHex(as, *stream, address, byte, end); break;
    }
}

void writeDebugSymbols(Assembler& as, TextStream& stream)
{
    for (int i = 0; i < SymbolTable::SYMBOL_SLOTS; ++i) {
        const Symbol* s = as.symbols.slot(i);
        if (s != nullptr && s->type == LABEL)
            stream.printf(msg::DEBUG_SYMBOL, s->name.c_str(), s->value);
    }
    stream.write(msg::DEBUG_SYMBOLS_END);
    stream.flush();
}
