// The reports at the end of assembly: the segment summary, the grouped
// symbol listing, the undefined labels and the -p dump of the whole table.
#pragma once

#include <string>

class Assembler;
class TextStream;
struct Symbol;
class SymbolTable;

// Name of a segment: its SEGNAME symbol, or "_%02d".
std::string segmentName(const Assembler& as, int number);
// "Seg '%s'" and "Base %04x  Total %04x bytes" for a segment with bytes.
void writeSegmentInfo(const Assembler& as, TextStream& stream, int number);
void writeSegmentSummary(const Assembler& as, TextStream& stream);

// Sorts the slot array (by name with -n, else by value) and writes the
// CONSTANTS group and one group per segment that holds bytes.
void writeSymbolListing(Assembler& as, TextStream& stream);

// The comparison of two slots for the sort by name; empty slots sort last.
int compareByName(const Symbol* a, const Symbol* b);

// A blank line, then "- No Undefined Labels" or "- %3d Undefined Label%c"
// with the names: the start of the end-of-assembly summary.
void writeUndefinedLabels(TextStream& stream, const SymbolTable& symbols);

// Every entry of the table, in slot order, on the console.
void dumpSymbolTable(Assembler& as);
