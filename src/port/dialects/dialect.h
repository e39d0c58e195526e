// A source dialect, described as data: how one family of other 8080
// assemblers writes its sources.  zavro-port's stages (read/, names/,
// convert/, emit/) read these descriptions and never name a dialect; the
// rules that differ between assemblers are fields here, the rules that do
// not are the stages' own.
//
// How to add a dialect
//
//   1. Write dialects/<name>.cpp: a function <name>Dialect() that returns
//      its description (copy the dialect file closest to the new assembler).
//      Its first comment names the assembler and the manual the description
//      follows.  Start from intelFamily() (dialects/intel_family.h) only when
//      the assembler really reads that common format; otherwise set every
//      table yourself.
//   2. Add X(<name>Dialect) to ZAVRO_PORT_DIALECTS in registry.cpp: --from,
//      --help, the manual page test, auto detection and the fuzz target take
//      the dialects from there; the fuzz target's input names a dialect by
//      a fixed id, so the name also goes at the next free id of dialectIds
//      in fuzz/port_input.h.
//   3. Add small cases for each rule to tests/unit/port_<name>_test.cpp, and
//      each corpus program of the dialect to the table of
//      tests/corpus/corpus_test.py; write its section in docs/porting.md.
//
// A rule that no field can say yet becomes a new field here, with a default
// that leaves every existing dialect as it is, read by the stage it belongs
// to; never a test of a dialect's name.  A directive of a new kind becomes a
// new Meaning, handled where the stages handle the others (the reader for
// blocks, conditionals, files and the end; convert/ for the rest).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace port {

// What an operator computes.  The leaves are the operands of an expression.
enum class Op : uint8_t {
    Num, Name, Loc, Str, Nul,           // leaves (Nul: the rest of a macro argument is empty)
    Neg, Pos, Not, High, Low,            // prefix
    Mul, Div, Mod, Shl, Shr, Add, Sub,   // binary arithmetic
    Eq, Ne, Lt, Le, Gt, Ge,              // comparisons (their true is Dialect::trueValue)
    And, Or, Xor,                        // bitwise
    LogicalAnd, LogicalOr,               // of truths (C's && and ||): true as for comparisons
    LogicalXor, IsZero,                  // of truths: exclusive or; whether the operand is 0 (C's !)
    Pow, Mirror,                         // power; the low bits mirrored (no zavro form: only known values)
};

// An operator as the dialect writes it: a word (matched without regard to
// case) or a symbol (one token; symbols of several characters are listed in
// Dialect::symbols so that the line is cut into tokens accordingly).
struct OperatorSpelling {
    std::string spelling;
    Op op;
};

// One precedence level.  A binary operator of the level joins operands of
// the next tighter level, from the left.  A prefix operator of the level
// applies to an operand of this same level: so "- a * b" with the sign on
// the level of "+" is -(a*b), and NOT on a level of its own above the
// comparisons makes "NOT a EQ b" NOT (a EQ b).  The NUL prefix takes the
// rest of the operand (true when it is empty).
struct OperatorLevel {
    std::vector<OperatorSpelling> binary;
    std::vector<OperatorSpelling> prefix;
};

// What a directive does, whatever its spelling.  The stages handle each
// meaning; a dialect maps its spellings onto them.
enum class Meaning : uint8_t {
    None,           // not a directive of the dialect
    // Names
    Equ, Set,
    // Location, data and space
    Org, Db, Dw, Ds,
    Dc,             // DB whose last character gets its top bit set
    Text,           // the characters of a string, as DB places them; what follows the string is ignored
    // Conditionals
    If,             // true when the value is not 0
    IfFalse,        // true when the value is 0 (IFE, IFF)
    IfBlank, IfNotBlank,  // on a macro argument
    IfSymbol,       // on the source assembler's symbol table or pass (IFDEF, IF1, IFIDN): refused
    IfNamesDefined, IfNamesNotDefined,  // whether the names of the operand are defined (see the reader)
    // On two values "a,b": true when a = b, a <> b, a < b, a > b (IFEQ,
    // IFNEQ ...), read as an IF on the dialect's comparison of them
    IfEqual, IfNotEqual, IfLess, IfGreater,
    Else, EndIf,
    ElseIf,         // ELSE and an IF on its operand that the same ENDIF ends; without an operand, ELSE
    // SWITCH value, then CASE value[,value...] blocks, an ELSECASE block and ENDCASE: one IF ladder
    Switch, Case, ElseCase, EndCase,
    // Macros and repeat blocks
    Macro, EndMacro, Rept, Irp, Irpc, Local, ExitMacro,
    While,          // a repeat block that ENDM ends, repeated while its operand is true
    // Files
    Include,        // a source file
    Maclib,         // a macro library: the extension .LIB when none is written
    // Listing
    Title, Subtitle,
    Page,           // alone a new page, with an operand the page length
    Eject,          // a new page; no operand
    List, NoList, PageLength, PageWidth,
    // Kept as comments
    Drop,           // changes no byte and takes no operand (.8080, ASEG)
    Processor,      // selects the processor: a comment for one of Dialect::processors, else refused
    DropText,       // changes no byte; its operand is text (NAME, .PRINTX)
    CommentBlock,   // .COMMENT: the text up to the next use of its delimiter
    // Text substitution, as a C preprocessor does it: every later use of
    // the name, a whole word outside strings and comments, stands for the
    // text (#DEFINE NAME text, #DEFINE NAME(a,b) text with a and b replaced)
    Define,
    DefineMore,     // more text for the substitution defined last (#DEFCONT)
    IfDefined, IfNotDefined,  // true when the name has (has no) substitution
    Fill,           // count bytes of a value, 0FFH when none is given (.FILL count[,value])
    FillValueFirst, // the same, the value first and then the count, both given (FILL value,count)
    Zeros,          // count zero bytes (BSZ count)
    NotConverted,   // a directive zavro-port has no faithful conversion for
    Radix,          // only the default radix 10 is converted
    NumberSyntax,   // changes which notations of numbers are read: refused
    Error,          // a forced error, kept as written
    End,
    // The code that follows runs at another address than it is placed at:
    // its labels and $ take the operand's address (PHASE), up to DEPHASE
    Phase, Dephase,
    // Refused
    Linker,         // relocatable code (CSEG, PUBLIC, EXTRN ...)
    OtherProcessor, // .Z80
    // The mnemonics of the statements that follow (MnemonicSet)
    IntelMnemonics,  // MnemonicSet::Intel (.8080 where the assembler then reads only the 8080's)
    MixedMnemonics,  // MnemonicSet::Mixed
    ZilogMnemonics,  // MnemonicSet::Zilog (.Z80)
    NamedMnemonics,  // the operand names the set (Dialect::mnemonicOperands: Z80SYNTAX ON)
};

// The instruction mnemonics a statement is read in.  The Zilog mnemonics
// of the 8080's instructions (LD A,B; JP NZ,x; EX (SP),HL) are converted to
// the 8080's own (zilog/); the Z80's other instructions are refused.
enum class MnemonicSet : uint8_t {
    Intel,  // the 8080's mnemonics only
    Mixed,  // both; a word of both (CP, JP, CPI) is the 8080's wherever its operands fit the 8080's form
    Zilog,  // both; a word of both is Zilog's wherever its operands fit a Zilog form
};

struct DirectiveSpelling {
    std::string word;  // matched without regard to case
    Meaning meaning;
};

// A radix written before or after the digits of a number ("H" after,
// "0X" before); letters are matched without regard to case.
struct RadixMark {
    std::string mark;
    int radix;
    // A mark before the digits that is also a binary operator ("%") is the
    // operator where one can stand: after a value or a closing bracket.
    bool operatorAfterValue = false;
};

// A kind of line recognised by how it starts, before it is cut into
// fields: the line starts with `start`, then (when `next` is not empty) one of the
// characters of `next`, then (when `thenAlnum`) a letter or a digit, or
// (when `thenNoName`) anything but a character of a name.
enum class LineAction : uint8_t {
    Comment,   // changes no byte: kept as a comment
    Controls,  // Intel controls ($TITLE('x') NOLIST ...): some become directives
};
struct LineRule {
    std::string start;
    std::string next;
    bool thenAlnum = false;
    LineAction action = LineAction::Comment;
    std::string sign;  // when not empty, such a line is a sign of the dialect; the text says which
    bool thenNoName = false;  // then no character of a name, or the end of the line
};

// What a name in column 1 without a colon is (beside the name of EQU, SET
// and MACRO lines, which is one wherever it stands).
enum class ColumnOne : uint8_t {
    AsAnywhere,            // what it is away from column 1: an operation, or a label only with a colon
    LabelUnlessOperation,  // a label, unless it is an operation and what follows it is none
    Label,                 // a label, even where it is spelled like an operation
};

// A sign of the dialect for `--from auto`: a statement whose operation is
// one of `words`; with `standsAlone`, only when the word is followed by a
// blank or ends the statement (so that a macro's "name&n:" is no NAME).
struct WordSign {
    std::vector<std::string> words;
    bool standsAlone = false;
    std::string reason;  // what the summary says decided it
};

// The integers an assembler computes with: every operation's result is
// cut to `bits` bits (16, 32 or 64) and, when signed, read as a two's
// complement number; a shift right moves the bits of that width in zeros.
struct ValueWidth {
    unsigned bits = 16;
    bool isSigned = false;
};

struct Dialect {
    std::string name;         // the --from name
    std::string displayName;  // as the assembler is called in texts ("CP/M")
    std::string summary;      // one line for --help: which assemblers it reads

    // Names.  Letters always begin a name; letters and digits go on with it.
    std::string nameStart;        // other characters that begin a name
    std::string namePart;         // other characters inside a name
    bool dollarIgnored = false;   // "$" inside names and numbers separates, it is no character of them
    bool dollarStartsName = false;  // "$" before a character that begins a name begins the name
    // Names the assembler defines before the first line (TRUE, FALSE): a
    // source that uses one without defining it means this value.
    std::vector<std::pair<std::string, int64_t>> predefined;
    bool dollarInNumbersIgnored = false;  // "$" inside a number separates its digits (1$000B), not inside names
    size_t significantLength = 0;   // the characters of a name that tell it apart; 0: all

    // Lines.
    size_t lineLength = 0;             // the characters of a line the assembler reads, the rest ignored; 0: all
    std::vector<LineRule> lineRules;   // the first that a line matches applies
    // The controls of a LineAction::Controls line that change the
    // converted source (TITLE, INCLUDE, NOLIST ...); the others change no
    // byte and are dropped with the line, which stays as a comment.
    std::vector<DirectiveSpelling> controls;
    char separator = 0;                // between statements on one line; 0: none
    std::string commentLineStart;      // a line that starts with one of these is a comment
    std::string directivePrefix;       // a "." or "#" before a word makes one operation (.LIST)
    // A statement that starts with one of these (where its operation would
    // be) changes nothing: the source assembler reads it as blank.
    std::string blankStatementStart;
    ColumnOne columnOne = ColumnOne::LabelUnlessOperation;
    bool caseSensitiveNames = false;   // "Loop" and "LOOP" are two names (mnemonics and directives still are not)
    bool indentedLabelsNeedColon = false;  // away from column 1 only a name with a colon is a label
    std::vector<std::string> symbols;  // symbols of several characters, read as one token

    // Numbers.
    std::vector<RadixMark> suffixes;   // the last character of a number
    std::vector<RadixMark> prefixes;   // before its first digit
    int defaultRadix = 10;

    // Strings and character constants.
    std::string quotes;               // the characters that open and close a string
    bool doubledQuote = true;         // the quote written twice inside stands for itself
    // Backslash escapes inside strings: a backslash and the first character
    // of a pair stand for its second (an escaped character not listed stands
    // for itself).  Empty: a backslash is an ordinary character.
    std::vector<std::pair<char, char>> escapes;
    // Inside strings, a backslash and three octal digits (the first 0 to 3)
    // stand for the character of that code.
    bool octalEscapes = false;
    // A backslash and digits: up to three decimal digits; "\x" and up to
    // two hexadecimal digits; "\0" and up to three octal digits.
    bool numericEscapes = false;
    bool firstCharacterHigh = true;   // the first of two characters is the high byte of their value
    // The most characters of a string used as a value; beyond two, the
    // first is the most significant byte.
    size_t valueCharacters = 2;

    // Instructions.
    MnemonicSet mnemonics = MnemonicSet::Intel;  // at the start of the source
    // The operands of Meaning::NamedMnemonics and the sets they name
    // (matched without regard to case).
    std::vector<std::pair<std::string, MnemonicSet>> mnemonicOperands;
    // Operand words of Zilog forms of the assembler's own that are not
    // converted (AS's IM in LD A,IM and LD IM,A): such a statement is refused.
    std::vector<std::string> unconvertedZilogOperands;

    // Expressions.
    std::vector<OperatorLevel> levels;  // the loosest first
    uint16_t trueValue = 0xFFFF;        // the value of a true comparison: 0FFFFH or 1
    // A division keeps its fraction (the numbers of JavaScript) until an
    // operator that takes whole numbers (& |) or the value of the whole
    // expression truncates it; with wide values.
    bool divisionKeepsFraction = false;
    // The symbols that stand for the location counter.  A symbol that is
    // also a binary operator ("*") is the location where a value stands, and
    // the operator only where a value, "(" or a number's mark follows it.
    std::string locationSymbols = "$";
    bool instructionValues = false;     // "(MOV A,B)" stands for the instruction's code byte
    // The integers the assembler computes with; only the low 16 bits of a
    // value are placed.  zavro's are 16 bits, unsigned (ValueWidth{}): a
    // dialect of other ones has its divisions, shifts right and comparisons
    // checked for where the two part (syntax/range.h).
    ValueWidth values;
    bool mnemonicValues = false;        // a mnemonic that names nothing of the source is its code byte (MVI A,JMP)

    // Directives.
    std::vector<DirectiveSpelling> directives;
    // The operands of Meaning::Processor that select the 8080 or the 8085
    // (matched without regard to case).
    std::vector<std::string> processors;

    // Data.
    std::string reserveItem;  // a DB or DW item that reserves its space without a value ("?")
    // A string in one of these quotes in a DW list places a word for each
    // character, and so does one of more than two characters in any quote;
    // empty: a DW string is one value.
    std::string wordStringQuotes;

    // Macros.
    std::string localNameFormat = "??%04d";  // the spelling of the n-th LOCAL name (printf)
    bool macroNameAfterDirective = false;    // ".MACRO name": the name follows the word, there is no parameter list
    std::string positionalParameter;         // "%%": %%1 .. %%9 stand for the arguments, %%M for a name new in each expansion
    // A parameter that starts so and gets no argument is a LOCAL name ("?": MACRO a,?l).
    std::string localParameterStart;
    char argumentEscape = 0;                 // in a macro argument, the next character taken as it is ("!")
    bool dropsDoubleComments = true;         // ";;" comments are left out of an expansion
    std::string argumentBrackets = "<>";     // the brackets around an argument that holds commas
    // A line whose first character other than a blank is one of these is
    // not changed by the text substitutions (Meaning::Define).
    std::string unsubstitutedStart;
    bool blankLists = false;                 // IFB tests a list: true when every argument of it is blank
    std::string macroJoin = "&";             // joins a parameter to the text around it; empty: nothing does
    // A parameter stands wherever its name is a run of letters and digits
    // (so also between "_" or "."), and inside strings where it is written
    // in upper case.
    bool wordParameters = false;
    // "NAME=value" in a parameter list gives a default, in a call the
    // argument of that parameter; "{...}" in a parameter list is no parameter.
    bool parameterDefaults = false;
    std::string allArgumentsName;            // a parameter that stands for all the arguments (ALLARGS)
    std::string argumentCountName;           // a parameter that stands for their number (ARGCOUNT)
    bool macrosHideInstructions = false;     // a macro named like an instruction is called in its place
    bool irpcStrings = false;                // IRPC over a quoted string takes the string's characters
    // The labels defined in an expansion of a macro or a repeat block (not
    // the names of EQU and SET) are its own: spelled so there (printf with
    // the label and the expansion's number).  Empty: every name is global.
    std::string scopedNameFormat;
    // The option in braces of a macro's parameters or an IRP list that keeps
    // the labels of its expansions global (with parameterDefaults).
    std::string globalLabelsOption;

    // Files and the end.
    std::string includeExtension;  // tried first for an INCLUDE name without one
    bool endStops = true;          // END ends the source: the lines after it are not assembled
    bool endEndsItsFile = false;   // END in an included file ends that file only; the including one goes on

    // Auto detection.
    std::vector<WordSign> signs;
};

// The meaning of an operation word in the dialect (Meaning::None if it is
// no directive of it).
Meaning meaningOf(const Dialect& d, const std::string& word);

// Whether the operation's value is a truth (Dialect::trueValue or 0): the
// comparisons and the operations on truths.
bool givesTruth(Op op);

// How the dialect writes the operator: its first spelling as a binary
// operator, else as a prefix; empty when it has none.
std::string spellingOf(const Dialect& d, Op op);

// Whether the dialect computes with other integers than zavro's 16-bit
// unsigned ones.
bool wideValues(const Dialect& d);

// v as the dialect's integers hold it: cut to their width, and negative
// where the top bit of a signed one is set.
int64_t fitted(int64_t v, const Dialect& d);

}  // namespace port
