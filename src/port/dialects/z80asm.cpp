// The z80asm of the z80pack project, release 2, in 8080 mode (option -8),
// as its manual doc/README-asm.txt describes it: lines of up to 128
// characters (the rest ignored); a label in column 1, with or without a
// colon, and never an operation there; "*" in column 1 and "$" before no
// name begin comment lines; names of eight significant characters (the
// default of option -e); strings in single or double quotes; the operators
// of its parser with AND, XOR and OR on the loosest level, the comparisons
// above them, SHL and SHR beside "*" and the prefixes (NOT, HIGH, LOW, "-")
// binding tightest; 0FFFFH for true; DEFB, DEFW, DEFS (DS n,fill emits its
// fill), DEFM, DEFC; .Z80 and .8080 switch between the Zilog and the 8080
// mnemonics; PUBLIC and EXTRN are read and ignored; END in an included file
// ends that file.
#include <iterator>

#include "port/dialects/dialect.h"

namespace port {

namespace {

// The operator levels, the loosest first.
std::vector<OperatorLevel> levels()
{
    return {
        {{{"AND", Op::And}, {"&", Op::And}, {"XOR", Op::Xor}, {"^", Op::Xor}, {"OR", Op::Or}, {"|", Op::Or}}, {}},
        {{{"EQ", Op::Eq},  {"=", Op::Eq},  {"==", Op::Eq}, {"NE", Op::Ne},  {"<>", Op::Ne}, {"!=", Op::Ne},
          {"LT", Op::Lt},  {"<", Op::Lt},  {"LE", Op::Le}, {"<=", Op::Le},  {"GT", Op::Gt}, {">", Op::Gt},
          {"GE", Op::Ge},  {">=", Op::Ge}},
         {}},
        {{{"+", Op::Add}, {"-", Op::Sub}}, {}},
        {{{"*", Op::Mul}, {"/", Op::Div}, {"MOD", Op::Mod}, {"%", Op::Mod}, {"SHR", Op::Shr}, {">>", Op::Shr},
          {"SHL", Op::Shl}, {"<<", Op::Shl}},
         {}},
        {{},
         {{"+", Op::Pos}, {"-", Op::Neg}, {"~", Op::Not}, {"NOT", Op::Not}, {"HIGH", Op::High}, {"LOW", Op::Low},
          {"NUL", Op::Nul}}},
    };
}

const DirectiveSpelling directives[] = {
    {"EQU", Meaning::Equ},
    {"DEFL", Meaning::Set}, {"ASET", Meaning::Set}, {"SET", Meaning::Set},
    {"ORG", Meaning::Org},
    {"DEFB", Meaning::Db}, {"DB", Meaning::Db}, {"DEFM", Meaning::Db},
    {"DEFC", Meaning::Dc}, {"DC", Meaning::Dc},
    {"DEFW", Meaning::Dw}, {"DW", Meaning::Dw},
    {"DEFS", Meaning::Ds}, {"DS", Meaning::Ds},
    {"IF", Meaning::If}, {"IFT", Meaning::If}, {"COND", Meaning::If},
    {"IFF", Meaning::IfFalse}, {"IFE", Meaning::IfFalse},
    {"IFEQ", Meaning::IfEqual}, {"IFNEQ", Meaning::IfNotEqual},
    {"IFB", Meaning::IfBlank}, {"IFNB", Meaning::IfNotBlank},
    {"IFDEF", Meaning::IfSymbol}, {"IFNDEF", Meaning::IfSymbol}, {"IF1", Meaning::IfSymbol},
    {"IF2", Meaning::IfSymbol}, {"IFIDN", Meaning::IfSymbol}, {"IFDIF", Meaning::IfSymbol},
    {"ELSE", Meaning::Else},
    {"ENDIF", Meaning::EndIf}, {"ENDC", Meaning::EndIf},
    {"MACRO", Meaning::Macro}, {"ENDM", Meaning::EndMacro},
    {"REPT", Meaning::Rept}, {"IRP", Meaning::Irp}, {"IRPC", Meaning::Irpc},
    {"LOCAL", Meaning::Local}, {"EXITM", Meaning::ExitMacro},
    // MACLIB is another name of INCLUDE: no extension is added.
    {"INCLUDE", Meaning::Include}, {"MACLIB", Meaning::Include},
    {"TITLE", Meaning::Title},
    {"PAGE", Meaning::Page}, {"EJECT", Meaning::Page},
    {"LIST", Meaning::List}, {".LIST", Meaning::List},
    {"NOLIST", Meaning::NoList}, {".XLIST", Meaning::NoList},
    {".SFCOND", Meaning::Drop}, {".LFCOND", Meaning::Drop}, {".XALL", Meaning::Drop},
    {".LALL", Meaning::Drop}, {".SALL", Meaning::Drop}, {"ASEG", Meaning::Drop}, {"ABS", Meaning::Drop},
    {"PRINT", Meaning::DropText}, {".PRINTX", Meaning::DropText},
    // Read and ignored: the modules are assembled as one.
    {"PUBLIC", Meaning::DropText}, {"ENT", Meaning::DropText}, {"ENTRY", Meaning::DropText},
    {"GLOBAL", Meaning::DropText}, {"EXTRN", Meaning::DropText}, {"EXT", Meaning::DropText},
    {"EXTERNAL", Meaning::DropText},
    {".RADIX", Meaning::Radix},
    {".8080", Meaning::IntelMnemonics}, {".Z80", Meaning::ZilogMnemonics},
    {"END", Meaning::End},
};

}  // namespace

const Dialect& z80asmDialect()
{
    static const Dialect dialect = [] {
        Dialect d;
        d.name = "z80asm";
        d.displayName = "z80asm";
        d.summary = "z80pack's z80asm in 8080 mode (-8: DEFB, DEFS n,fill, .Z80 for Zilog mnemonics)";
        d.nameStart = ".?@_";
        d.namePart = ".?@_$";
        d.dollarStartsName = true;
        d.dollarInNumbersIgnored = true;
        d.significantLength = 8;
        d.lineLength = 128;
        d.lineRules = {{"$", "", false, LineAction::Comment, "", true}};
        d.commentLineStart = "*";
        d.columnOne = ColumnOne::Label;
        d.symbols = {"==", "!=", "<>", "<=", ">=", "<<", ">>"};
        d.suffixes = {{"H", 16}, {"B", 2}, {"O", 8}, {"Q", 8}, {"D", 10}};
        d.quotes = "'\"";
        d.levels = levels();
        d.directives.assign(std::begin(directives), std::end(directives));
        d.localNameFormat = "??%04X";
        d.endEndsItsFile = true;
        d.signs = {{{"DEFZ", "DEFT", "IFNEQ"}, false, "the directive of z80asm it uses"}};
        return d;
    }();
    return dialect;
}

}  // namespace port
