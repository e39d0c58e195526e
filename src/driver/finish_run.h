// The end of a run, after pass 2.
#pragma once

class Assembler;

// Closes the source, sends the end mark to the object writer and closes the
// object file; then ends the listing: segment blocks closed, a last page
// header, the segment summary on the console, the symbol listing and the
// summary (undefined labels, errors) in the listing and on the console, the
// listing file closed, and with -p the macro and symbol dumps.
void finishRun(Assembler& as);
