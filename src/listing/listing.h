// The listing: one row (or several) per statement with address, code bytes,
// line number and text, error marks and carets, and pages.
#pragma once

#include <cstdint>

class Assembler;
class TextStream;

// The code field of a listing row when it holds no code bytes.
enum RowForm : int {
    ROW_ADDRESS = 0,  // the address alone
    ROW_VALUE = -1,   // the address as a value, marked "=" (EQU)
};

// Lists one processed statement.  count is the number of code bytes of the
// statement (from the line's byte buffer), or a RowForm.
void listLine(Assembler& as, TextStream* stream, uint16_t address, int count, uint32_t lineNumber,
              const char* text);

// Writes the rows of one statement and its caret line.  The console echo of
// an erroneous line leaves the page accounting alone (paging false).
void formatListLine(Assembler& as, TextStream& stream, uint16_t address, int count, uint32_t lineNumber,
                    const char* text, bool paging);

void beginListRow(Assembler& as, TextStream& stream);
void endListRow(Assembler& as, TextStream& stream);
bool pageFull(const Assembler& as);
void ejectPage(Assembler& as, TextStream& stream);
void newPage(Assembler& as, TextStream& stream);
void writePageHeader(Assembler& as, TextStream& stream);
