// zmac, in the version with Digital Research compatibility (option --dri),
// in 8080 mode (option -8), as its manual (doc.txt, "zmac --doc") describes
// them: "!" between statements, "$" inside names and numbers ignored, "*" in
// column 1 a comment line, $-MACRO listing switches; names of up to 40
// significant characters; numbers with h, o, q, b, d after the digits or 0x
// before them; strings in single or double quotes, two characters worth the
// first plus 256 times the second; the operators of C with their precedence
// on C's int (32 bits, signed), 1 for true, LOW and HIGH binding tightest; a mnemonic used as a value
// stands for its code byte; the Zilog mnemonics beside the 8080's, a word
// of both read as the 8080's (CP and JP with a value) until .z80; a macro
// parameter that starts with "?" and gets no argument is a local name.
// Every directive may be written with a "." in front.
#include "port/dialects/dialect.h"

namespace port {

namespace {

// The operator levels, the loosest first.
std::vector<OperatorLevel> levels()
{
    return {
        {{{"||", Op::LogicalOr}}, {}},
        {{{"&&", Op::LogicalAnd}}, {}},
        {{{"|", Op::Or}, {"OR", Op::Or}}, {}},
        {{{"^", Op::Xor}, {"XOR", Op::Xor}}, {}},
        {{{"&", Op::And}, {"AND", Op::And}}, {}},
        {{{"==", Op::Eq}, {"=", Op::Eq}, {"EQ", Op::Eq}, {"!=", Op::Ne}, {"<>", Op::Ne}, {"NE", Op::Ne}}, {}},
        {{{"<", Op::Lt}, {"LT", Op::Lt}, {">", Op::Gt}, {"GT", Op::Gt}, {"<=", Op::Le}, {"LE", Op::Le},
          {">=", Op::Ge}, {"GE", Op::Ge}},
         {}},
        {{{"<<", Op::Shl}, {"SHL", Op::Shl}, {">>", Op::Shr}, {"SHR", Op::Shr}}, {}},
        {{{"+", Op::Add}, {"-", Op::Sub}}, {}},
        {{{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}, {"MOD", Op::Mod}}, {}},
        {{},
         {{"~", Op::Not}, {"NOT", Op::Not}, {"+", Op::Pos}, {"-", Op::Neg}, {"LOW", Op::Low}, {"HIGH", Op::High},
          {"NUL", Op::Nul}}},
    };
}

const DirectiveSpelling directives[] = {
    {"EQU", Meaning::Equ},
    {"DEFL", Meaning::Set}, {"ASET", Meaning::Set}, {"SET", Meaning::Set}, {"=", Meaning::Set},
    {"ORG", Meaning::Org},
    {"DEFB", Meaning::Db}, {"DB", Meaning::Db}, {"DEFM", Meaning::Db}, {"DM", Meaning::Db},
    {"ASCII", Meaning::Db}, {"BYTE", Meaning::Db}, {"TEXT", Meaning::Db},
    {"DC", Meaning::Dc}, {"BYTES", Meaning::Dc},
    {"DEFW", Meaning::Dw}, {"DW", Meaning::Dw}, {"WORD", Meaning::Dw},
    {"DEFS", Meaning::Ds}, {"DS", Meaning::Ds}, {"BLOCK", Meaning::Ds}, {"RMEM", Meaning::Ds},
    {"IF", Meaning::If}, {"COND", Meaning::If},
    {"IFDEF", Meaning::IfSymbol}, {"IFNDEF", Meaning::IfSymbol},
    {"IFEQ", Meaning::IfEqual}, {"IFNE", Meaning::IfNotEqual}, {"IFLT", Meaning::IfLess},
    {"IFGT", Meaning::IfGreater},
    {"ELSE", Meaning::Else},
    {"ENDIF", Meaning::EndIf}, {"ENDC", Meaning::EndIf},
    {"MACRO", Meaning::Macro}, {"ENDM", Meaning::EndMacro},
    {"REPT", Meaning::Rept}, {"IRP", Meaning::Irp}, {"IRPC", Meaning::Irpc},
    {"LOCAL", Meaning::Local}, {"EXITM", Meaning::ExitMacro},
    {"INCLUDE", Meaning::Include}, {"READ", Meaning::Include}, {"MACLIB", Meaning::Maclib},
    {"TITLE", Meaning::Title}, {"SUBTTL", Meaning::Subtitle},
    {"EJECT", Meaning::Eject}, {"PAGE", Meaning::Eject},
    {"LIST", Meaning::List}, {"NOLIST", Meaning::NoList},
    {"SPACE", Meaning::DropText}, {"ELIST", Meaning::DropText}, {"FLIST", Meaning::DropText},
    {"GLIST", Meaning::DropText}, {"MLIST", Meaning::DropText},
    {"COMMENT", Meaning::CommentBlock},
    {"NAME", Meaning::DropText}, {"PRAGMA", Meaning::DropText},
    {"JPERROR", Meaning::DropText}, {"JRPROMOTE", Meaning::DropText},
    {"SETT", Meaning::DropText}, {"TSTATE", Meaning::DropText}, {"SETOCF", Meaning::DropText},
    // Without relocatable output, zmac gives these no effect.
    {"ASEG", Meaning::Drop}, {"CSEG", Meaning::Drop}, {"DSEG", Meaning::Drop},
    {"PUBLIC", Meaning::DropText}, {"GLOBAL", Meaning::DropText}, {"ENTRY", Meaning::DropText},
    {"EXTERN", Meaning::DropText}, {"EXTRN", Meaning::DropText}, {"EXT", Meaning::DropText},
    {"8080", Meaning::MixedMnemonics}, {"Z80", Meaning::ZilogMnemonics},
    {"Z180", Meaning::OtherProcessor},
    {"END", Meaning::End},
};

}  // namespace

const Dialect& zmacDialect()
{
    static const Dialect dialect = [] {
        Dialect d;
        d.name = "zmac";
        d.displayName = "zmac";
        d.summary = "zmac in 8080 mode with --dri (! separators, $ inside names, Zilog mnemonics beside the 8080's)";
        d.nameStart = ".?@_";
        d.namePart = ".?@_$";
        d.dollarIgnored = true;
        d.significantLength = 40;
        d.lineRules = {{"$", "+-*", true, LineAction::Comment, "a $+ or $- listing control"}};
        d.separator = '!';
        d.commentLineStart = "*";
        d.symbols = {"==", "!=", "<>", "<=", ">=", "<<", ">>", "&&", "||"};
        d.suffixes = {{"H", 16}, {"B", 2}, {"O", 8}, {"Q", 8}, {"D", 10}};
        d.prefixes = {{"0X", 16}};
        d.quotes = "'\"";
        d.firstCharacterHigh = false;
        d.levels = levels();
        d.trueValue = 1;
        d.values = {32, true};
        d.mnemonicValues = true;
        d.mnemonics = MnemonicSet::Mixed;
        d.localParameterStart = "?";
        for (const DirectiveSpelling& s : directives) {
            d.directives.push_back(s);
            if (s.word != "=")
                d.directives.push_back({"." + s.word, s.meaning});
        }
        d.signs = {{{"IFEQ", "IFNE", "IFLT", "IFGT", "INCBIN", "IMPORT", "ASSERT", "JPERROR", "JRPROMOTE", "DEFD",
                     "DEF3", "RMEM", ".Z180"},
                    false,
                    "the directive of zmac it uses"}};
        return d;
    }();
    return dialect;
}

}  // namespace port
