#include "driver/finish_run.h"

#include "directives/segments.h"
#include "driver/Assembler.h"
#include "listing/listing.h"
#include "macros/macro_store.h"
#include "output/object_output.h"
#include "support/messages.h"
#include "symbols/reports.h"

namespace {

void closeSourceAndObject(Assembler& as)
{
    AsmState& st = as.st;
    as.fs.close(as.sourceFile);
    as.sourceFile = nullptr;
    emitObject(as, st.objectFile, 0, 0, true);
    st.objectFile->flush();
    int rc = as.fs.close(as.objectFileHandle);
    as.objectFileHandle = nullptr;
    st.objectFile = nullptr;
    if (rc != 0)
        as.errorStream.printf(msg::CLOSE_ERROR_HEX_FILE);
}

void endListing(Assembler& as)
{
    AsmState& st = as.st;
    TextStream& list = *st.listFile;
    bool listIsConsole = as.diag.isConsole(st.listFile);
    closeSegmentBlocks(as);
    newPage(as, list);
    writePageHeader(as, list);
    list.put('\n');
    if (!listIsConsole)
        writeSegmentSummary(as, as.console);
    writeSymbolListing(as, list);
    writeUndefinedLabels(list, as.symbols);
    as.diag.writeErrorSummary(list);
    if (!listIsConsole) {
        if (st.symbolsOnConsole)
            writeSymbolListing(as, as.console);
        writeUndefinedLabels(as.console, as.symbols);
        as.diag.writeErrorSummary(as.console);
    }
    if (as.listingFileHandle != nullptr) {
        list.flush();
        int rc = as.fs.close(as.listingFileHandle);
        as.listingFileHandle = nullptr;
        st.listFile = nullptr;
        if (rc != 0)
            as.errorStream.printf(msg::CLOSE_ERROR_LST_FILE);
    } else {
        list.flush();
    }
}

}  // namespace

void finishRun(Assembler& as)
{
    closeSourceAndObject(as);
    endListing(as);
    if (as.st.printAllSymbols) {
        dumpMacros(as);
        dumpSymbolTable(as);
    }
}
