// The symbol reports at the end of assembly: the grouped symbol listing and
// the -p dump of the whole table.
#pragma once

class Assembler;
class TextStream;
struct Symbol;

// Sorts the slot array (by name with -n, else by value) and writes the
// CONSTANTS group and one group per segment that holds bytes.
void writeSymbolListing(Assembler& as, TextStream& stream);

// Comparisons of two slots for the sort; empty slots sort last.
int compareByName(const Symbol* a, const Symbol* b);
int compareByValue(const Symbol* a, const Symbol* b);

// Every entry of the table, in slot order, on the console.
void dumpSymbolTable(Assembler& as);
