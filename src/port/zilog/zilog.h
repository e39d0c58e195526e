// The Zilog mnemonics of the 8080's instructions.  The Z80's assembly
// language writes the instructions it shares with the 8080 in mnemonics of
// its own (LD A,B for MOV A,B; JP NZ,x for JNZ x; EX (SP),HL for XTHL).  A
// dialect whose assembler reads them says so in its description
// (Dialect::mnemonics at the start, and directives of the Meanings
// IntelMnemonics ... NamedMnemonics that switch the set); the reader marks
// every statement with the set it is read in.  After reading, each statement
// read with Zilog mnemonics takes its 8080 form here, from a table with one
// row per Zilog form, so that the stages after it see only the 8080's
// instructions.  An instruction the 8080 does not have (DJNZ, LDIR, anything
// with IX) is refused.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "port/dialects/dialect.h"

namespace port {

struct Conversion;

// Whether the upper-case word is a Zilog mnemonic: of an instruction the
// 8080 has too, or of one that only the Z80 has.
bool isZilogMnemonic(const std::string& upperWord);

// The words of the Z80's language, for an editor's colours: every Zilog
// mnemonic, and the registers, register pairs and conditions that its
// operands name (upper case, each once).
std::vector<std::string> zilogMnemonicWords();
std::vector<std::string> zilogOperandWords();

// Whether a source of the dialect may hold Zilog mnemonics: its set at the
// start reads them, or it has a directive that switches to such a set.
bool readsZilog(const Dialect& d);

// Whether the meaning is one of a directive that switches the set.
bool switchesMnemonics(Meaning m);

// The set that a directive of a switching Meaning selects; for
// NamedMnemonics the set its operand names, nothing when it names none.
std::optional<MnemonicSet> switchedMnemonics(Meaning m, const std::string& operand, const Dialect& d);

// Gives every statement of the conversion that was read with Zilog
// mnemonics its 8080 form; a statement that has none is reported and kept
// as a refused line.
void convertZilogMnemonics(Conversion& c);

}  // namespace port
