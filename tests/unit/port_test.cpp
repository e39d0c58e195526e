// zavro-port's conversion rules: small sources of each dialect beside the
// zavro source expected for them, and for the rules that rewrite
// expressions, the value zavro computes for the converted expression against
// the value the source dialect defines.
#include <gtest/gtest.h>

#include <map>

#include "port/converter.h"
#include "port/detect.h"
#include "port/syntax/expression.h"
#include "port_harness.h"

namespace {

using porttest::body;
using porttest::split;

// The dialects of these cases, by their --from names.
enum class Dialect { Asm80, Cpm, M80 };

const port::Dialect& dialect(Dialect d)
{
    return porttest::dialect(d == Dialect::Asm80 ? "asm80" : d == Dialect::Cpm ? "cpm" : "m80");
}

const char* dialectName(Dialect d)
{
    return dialect(d).name.c_str();
}

port::PortResult convert(const std::string& source, Dialect d,
                         const std::map<std::string, std::string>& files = {})
{
    return porttest::convert(source, dialect(d), files);
}

// The dialect that auto detection takes for the text.
Dialect detect(const std::string& text, std::string* why)
{
    const std::string& name = port::detectDialect(text, porttest::zavro(), why).name;
    return name == "asm80" ? Dialect::Asm80 : name == "m80" ? Dialect::M80 : Dialect::Cpm;
}

struct Case {
    Dialect dialect;
    const char* source;
    const char* expected;  // lines joined with \n
};

// Each rule in each dialect where it applies.
const Case cases[] = {
    // Strings and one-character constants.
    {Dialect::Cpm, "\tDB\t'Don''t',0", "\tDB\t\"Don't\",0"},
    {Dialect::Cpm, "\tDB\t'say \"hi\" \\ ok'", "\tDB\t\"say \\\"hi\\\" \\\\ ok\""},
    {Dialect::M80, "\tdb\t\"it's\",'$'", "\tdb\t\"it's\",\"$\""},
    {Dialect::Cpm, "\tMVI\tA,' '\n\tCPI\t''''\n\tCPI\t'\\'", "\tMVI\tA,'\\s'\n\tCPI\t'\\''\n\tCPI\t'\\\\'"},
    {Dialect::Cpm, "MASK\tDB\t'00'", "MASK\tDB\t\"00\""},
    {Dialect::Cpm, "\tLXI\tH,'AB'", "\tLXI\tH,04142H"},
    {Dialect::Asm80, "\tDB\t'A'+80H", "\tDB\t'A'+80H"},
    // Numbers.
    {Dialect::Cpm, "\tMVI\tA,17Q\n\tMVI\tB,1111$0000B", "\tMVI\tA,17O\n\tMVI\tB,11110000B"},
    {Dialect::M80, "\tmvi\ta,0ffh", "\tmvi\ta,0ffh"},
    // .Z80: the statements after it in Zilog's mnemonics (a word of both is Zilog's); .8080 back.
    {Dialect::M80, "\t.z80\n\tld\ta,b\n\tcp\t5\n\tjp\tnz,X\n\t.8080\n\tcp\tX\nX:", ";\t.z80\n\tmov\ta,b\n\tcpi\t5\n\tjnz\tX\n;\t.8080\n\tcp\tX\nX:"},
    // Names: case, characters zavro does not allow, built-in words.
    {Dialect::Cpm, "Loop\tDCR\tB\n\tJNZ\tLOOP\n\tJMP\tloop", "Loop\tDCR\tB\n\tJNZ\tLoop\n\tJMP\tLoop"},
    {Dialect::Cpm, "A$B\tEQU\t1\n\tDB\tAB", "AB\tEQU\t1\n\tDB\tAB"},
    {Dialect::Cpm, "?X@1\tEQU\t2\n\tDB\t?x@1", "QXA1\tEQU\t2\n\tDB\tQXA1"},
    {Dialect::M80, "a.b:\tdb\t0\n\tdw\ta.b", "a_b:\tdb\t0\n\tdw\ta_b"},
    {Dialect::Cpm, "CR\tEQU\t0DH\nPRINT\tEQU\t9\n\tMVI\tC,PRINT\n\tDB\tCR",
     "CR_\tEQU\t0DH\nPRINT_\tEQU\t9\n\tMVI\tC,PRINT_\n\tDB\tCR_"},
    {Dialect::M80, "lda:\tdb\t0ffh\n\tdw\tlda\nlist:\tnop", "lda_:\tdb\t0ffh\n\tdw\tlda_\nlist_:\tnop"},
    {Dialect::Cpm, "TRUE\tEQU\t0FFFFH\nFALSE\tEQU\tNOT TRUE", "TRUE_\tEQU\t0FFFFH\nFALSE_\tEQU\tNOT TRUE_"},
    // Registers in the case of the mnemonic, blanks removed.
    {Dialect::Cpm, "\tLXI\td,MSG\n\tPUSH\th\n\tmov\tA, M\nMSG\tDB\t0",
     "\tLXI\tD,MSG\n\tPUSH\tH\n\tmov\ta,m\nMSG\tDB\t0"},
    {Dialect::Cpm, "\tRST\t7", "\tRST\t7"},
    // RST's digit is the value at the line: a name SET again later, and one
    // defined further down.
    {Dialect::Cpm, "X\tSET\t1\n\tRST\tX\nX\tSET\t2\n\tRST\tX\n\tRST\tY\nY\tEQU\t3",
     "X\tSET\t1\n\tRST\t1\nX\tSET\t2\n\tRST\t2\n\tRST\t3\nY\tEQU\t3"},
    // Statement separators, comment lines, labels out of column 1.
    {Dialect::Cpm, "\tMVI\tA,1 ! RET\t;two", "\tMVI\tA,1 \n\t RET\t;two"},
    {Dialect::Cpm, "* a comment\n\n; another\n\tNOP", "* a comment\n\n; another\n\tNOP"},
    {Dialect::Cpm, "$-MACRO +PRINT\n\tNOP", ";$-MACRO +PRINT\n\tNOP"},
    {Dialect::M80, "  here:\tnop", "here:\tnop"},
    {Dialect::M80, "jmp list\nlist:\tnop", "\tjmp list_\nlist_:\tnop"},
    {Dialect::M80, "m\tmacro\n\tnop\n\tendm\nm\nx\tequ\t1", ";m\tmacro\n;\tnop\n;\tendm\n;m\n\tnop\nx\tequ\t1"},
    {Dialect::Cpm, "LIST\tDB\t1\nTITLE\tEQU\t2", "LIST_\tDB\t1\nTITLE_\tEQU\t2"},
    // Expressions: precedence and operators.
    {Dialect::Cpm, "\tMVI\tA,X MOD 10\nX\tEQU\t5", "\tMVI\tA,X%10\nX\tEQU\t5"},
    {Dialect::Cpm, "\tLXI\tH,1 SHL 4+1", "\tLXI\tH,(1<<4)+1"},
    {Dialect::M80, "\tmvi\th,high hextab\nhextab:\tdb\t0", "\tmvi\th,HIGH hextab\nhextab:\tdb\t0"},
    {Dialect::Cpm, "\tDW\t-7/2,2 EQ 2", "\tDW\t-(7/2),-(2==2)"},
    {Dialect::Asm80, "\tDB\t(T0 / 0FFH),(T0 AND 0FFH)\nT0\tEQU\t1234H",
     "\tDB\t(T0 / 0FFH),T0&0FFH\nT0\tEQU\t1234H"},
    // Data and other directives.
    {Dialect::M80, "x\tdefl\t5\n\tdefb\t1\n\tdefw\t2\n\tdefs\t3\n\tdefm\t'ab'",
     "x\tset\t5\n\tdb\t1\n\tdw\t2\n\tds\t3\n\tdb\t\"ab\""},
    {Dialect::M80, "\t.8080\n\taseg\n\ttitle\t'My title'", ";\t.8080\n;\taseg\n\ttitle\tMy title"},
    {Dialect::M80, "\tend\tstart\nstart:\tnop", "\tend\t;start address start\n;start:\tnop"},
    {Dialect::Cpm, "\tPAGE\n\tPAGE\t60", "\tEJECT\n\tPAGELENGTH\t60"},
    {Dialect::Asm80, "$TITLE('Test') NOLIST", ";$TITLE('Test') NOLIST\n\tTITLE\tTest\n\tNOLIST"},
    {Dialect::Asm80, "$MOD85 PAGELENGTH(60)", ";$MOD85 PAGELENGTH(60)\n\tPAGELENGTH\t60"},
    {Dialect::M80, "\tdc\t'AB'", "\tdb\t041H,0C2H"},
    // "$" in a later item of a list is the address of the statement there.
    {Dialect::Cpm, "\tDW\t1,$\n\tDB\t'ab',$-L,$\nL\tEQU\t0", "\tDW\t1,($-2)\n\tDB\t\"ab\",($-2)-L,($-3)\nL\tEQU\t0"},
    {Dialect::M80, "\tdefw\t$,$", "\tdw\t$,($-2)"},
    // Conditionals: known ones settled, others kept flat or guarded.
    {Dialect::Cpm, "F\tEQU\t1\n\tIF\tF\n\tIF\tF-1\n\tNOP\n\tENDIF\n\tRET\n\tENDIF",
     "F\tEQU\t1\n;\tIF\tF\n;\tIF\tF-1\n;\tNOP\n;\tENDIF\n\tRET\n;\tENDIF"},
    {Dialect::Cpm, "\tIF\tU EQ 1\n\tNOP\n\tELSE\n\tRET\n\tENDIF\nU\tEQU\t1",
     "\tIF\tU==1\n\tNOP\n\tELSE\n\tRET\n\tENDIF\nU\tEQU\t1"},
    {Dialect::Cpm, "\tIF\tU\n\tIF\tV\n\tNOP\n\tENDIF\n\tENDIF\nU\tEQU\t1\nV\tEQU\t0",
     ";\tIF\tU\nIFGUARD1\tSET\tU\n\tIF\tIFGUARD1\n;\tIF\tV\n\tENDIF\nIFGUARD2\tSET\t0\n\tIF\tIFGUARD1\n"
     "IFGUARD2\tSET\tV\n\tENDIF\n\tIF\tIFGUARD1&&IFGUARD2\n\tNOP\n;\tENDIF\n\tENDIF\n\tIF\tIFGUARD1\n;\tENDIF\n"
     "\tENDIF\nU\tEQU\t1\nV\tEQU\t0"},
    {Dialect::M80, "\tife\tu\n\tnop\n\tendif\nu\tequ\t0", "\tif\t(u)==0\n\tnop\n\tendif\nu\tequ\t0"},
    {Dialect::M80, "m\tmacro\tx\n\tifb\t<x>\n\tdb\t0\n\telse\n\tdb\tx\n\tendif\n\tendm\n\tm\n\tm\t7",
     ";m\tmacro\tx\n;\tifb\t<x>\n;\tdb\t0\n;\telse\n;\tdb\tx\n;\tendif\n;\tendm\n;\tm\n\tdb\t0\n;\tm\t7\n"
     "\tdb\t7"},
    // An instruction in brackets is its code byte (ASM80).
    {Dialect::Asm80, "\tCPI\t(DI)\n\tMVI\tA,(MOV A,B)\n\tDB\t(RST 7),(RET)+1",
     "\tCPI\t0F3H\n\tMVI\tA,078H\n\tDB\t0FFH,0C9H+1"},
    // A name the source defines as a label is a name, even spelled like an
    // operator.
    {Dialect::Cpm, "LT:\tNOP\n\tJZ\tLT\n\tDW\tHIGH,2 GT 1\nHIGH:\tNOP", "LT:\tNOP\n\tJZ\tLT\n\tDW\tHIGH_,-(2>1)\nHIGH_:\tNOP"},
    // A label on a conditional line takes the address there either way.
    {Dialect::M80, "CPM\tEQU\t0\nBASIC:\tIF\tCPM\n\tNOP\nB2:\tENDIF",
     "CPM\tEQU\t0\nBASIC:\n;BASIC:\tIF\tCPM\n;\tNOP\nB2:\n;B2:\tENDIF"},
    // Macros expanded: bare parameters, "&", LOCAL, EXITM, NUL, "%", REPT, IRP, IRPC.
    {Dialect::M80, "m\tmacro\tr,v\n\tmvi\tr,v\nl&r:\tnop\n\tendm\n\tm\ta,5",
     ";m\tmacro\tr,v\n;\tmvi\tr,v\n;l&r:\tnop\n;\tendm\n;\tm\ta,5\n\tmvi\ta,5\nla:\tnop"},
    {Dialect::M80, "m\tmacro\n\tlocal\tl\nl:\tjmp\tl\n\tendm\n\tm\n\tm",
     ";m\tmacro\n;\tlocal\tl\n;l:\tjmp\tl\n;\tendm\n;\tm\nQQ0001:\tjmp\tQQ0001\n;\tm\nQQ0002:\tjmp\tQQ0002"},
    {Dialect::Cpm, "M\tMACRO\tA,B\n\tIF\tNUL B\n\tDB\tA\n\tEXITM\n\tENDIF\n\tDB\tA,B\n\tENDM\n\tM\t1\n\tM\t1,2",
     ";M\tMACRO\tA,B\n;\tIF\tNUL B\n;\tDB\tA\n;\tEXITM\n;\tENDIF\n;\tDB\tA,B\n;\tENDM\n;\tM\t1\n\tDB\t1\n"
     ";\tM\t1,2\n\tDB\t1,2"},
    {Dialect::Cpm, "N\tSET\t3\nM\tMACRO\tV\n\tDB\tV\n\tENDM\n\tM\t%N+1",
     "N\tSET\t3\n;M\tMACRO\tV\n;\tDB\tV\n;\tENDM\n;\tM\t%N+1\n\tDB\t4"},
    {Dialect::M80, "r:\trept\t2\n\tnop\n\tendm", "r:\n;r:\trept\t2\n;\tnop\n;\tendm\n\tnop\n\tnop"},
    {Dialect::M80, "\tirp\tx,<1,2>\n\tdb\tx\n\tendm", ";\tirp\tx,<1,2>\n;\tdb\tx\n;\tendm\n\tdb\t1\n\tdb\t2"},
    {Dialect::Cpm, "\tIRPC\tC,AB\n\tDB\t'&C'\n\tENDM", ";\tIRPC\tC,AB\n;\tDB\t'&C'\n;\tENDM\n\tDB\t\"A\"\n\tDB\t\"B\""},
    // M80's "!" gives the next character of an argument as it is; "<>>"
    // is then the list of the one character ">".
    {Dialect::M80, "m\tmacro\ts\n\tirpc\tc,<s>\n\tdb\t'&c'\n\tendm\n\tendm\n\tm\t<!>>\n\tm\t<!+,>",
     ";m\tmacro\ts\n;\tirpc\tc,<s>\n;\tdb\t'&c'\n;\tendm\n;\tendm\n;\tm\t<!>>\n\tdb\t\">\"\n;\tm\t<!+,>\n"
     "\tdb\t\"+\"\n\tdb\t\",\""},
};

TEST(PortRules, EachRuleConvertsItsSmallSource)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(dialectName(c.dialect)) + ": " + c.source);
        port::PortResult r = convert(c.source, c.dialect);
        EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].reason);
        ASSERT_FALSE(r.files.empty());
        EXPECT_EQ(body(r.files[0].text), split(c.expected));
    }
}

struct ValueCase {
    Dialect dialect;
    const char* expression;
    uint16_t value;  // as the source dialect defines it
};

const ValueCase values[] = {
    {Dialect::Cpm, "1+2*3", 7},
    {Dialect::Cpm, "NOT 0", 0xFFFF},
    {Dialect::Cpm, "NOT 1+1", 0xFFFD},
    {Dialect::Cpm, "5 AND 3 OR 8", 9},
    {Dialect::Cpm, "1 OR 2 XOR 3", 0},
    {Dialect::Cpm, "17Q+17O", 30},
    {Dialect::Cpm, "1$000B", 8},
    {Dialect::Cpm, "10 MOD 3", 1},
    {Dialect::Cpm, "1 SHL 4 + 1", 17},
    {Dialect::Cpm, "0FFFFH SHR 4", 0x0FFF},
    {Dialect::Cpm, "' '", 0x20},
    {Dialect::Cpm, "''''", 0x27},
    {Dialect::Cpm, "'\\'", 0x5C},
    {Dialect::Cpm, "'AB'", 0x4142},
    {Dialect::Cpm, "'0'-1", 0x2F},
    {Dialect::Cpm, "2 EQ 2", 0xFFFF},
    {Dialect::Cpm, "NOT (2 EQ 2)", 0},
    {Dialect::Cpm, "3 = 3", 0xFFFF},
    {Dialect::Cpm, "3 <> 3", 0},
    {Dialect::Cpm, "-7/2", 0xFFFD},
    {Dialect::Cpm, "8 GT 3 AND 1", 1},
    {Dialect::Cpm, "2 LE 1 + 1", 0xFFFF},
    {Dialect::M80, "0d7h xor 1", 0xD6},
    {Dialect::M80, "high 1234h+1", 0x13},
    {Dialect::M80, "low (1234h)", 0x34},
    {Dialect::M80, "\"b\"", 0x62},
    {Dialect::M80, "((100h+255)/256)*256", 0x100},
    {Dialect::Asm80, "5 GE 3", 0xFFFF},
    {Dialect::Asm80, "NOT 5 EQ 5", 0},
    {Dialect::Asm80, "1234H / 0FFH", 0x12},
    {Dialect::Asm80, "-1 SHR 8", 0},  // the sign applies to the shifted term
    {Dialect::Asm80, "(-1) SHR 8", 0x00FF},
};

TEST(PortRules, ConvertedExpressionsKeepTheSourceDialectsValue)
{
    for (const ValueCase& c : values) {
        SCOPED_TRACE(std::string(dialectName(c.dialect)) + ": " + c.expression);
        const porttest::Values v = porttest::values(c.expression, dialect(c.dialect));
        // The converter's own reading of the source dialect, and zavro's
        // value of the converted expression.
        EXPECT_EQ(v.source, c.value);
        ASSERT_EQ(v.problem, "");
        EXPECT_EQ(v.zavro, c.value) << v.converted;
        EXPECT_EQ(v.zavroReports, "");
    }
}

TEST(PortRules, AConditionKeepsItsTruthInZavro)
{
    const char* const conditions[] = {"2 EQ 2", "1 NE 1", "NOT (1 EQ 1)", "3 LT 4 AND 5 GT 4", "U EQ 1"};
    for (const char* c : conditions) {
        SCOPED_TRACE(c);
        port::PortResult r = convert(std::string("U\tEQU\t1\n\tIF\t") + c + "\n\tNOP\n\tENDIF", Dialect::Cpm);
        ASSERT_TRUE(r.problems.empty());
        const std::vector<std::string> lines = body(r.files[0].text);
        ASSERT_EQ(lines.size(), 4u);
        // Known while converting: settled, the region kept or commented out.
        const bool kept = lines[2] == "\tNOP";
        const auto tokens = port::tokenize(c, dialect(Dialect::Cpm));
        auto v = port::evaluate(*port::parseExpression(tokens, 0, dialect(Dialect::Cpm)).expr,
                                [](const std::string& n) -> std::optional<uint16_t> {
                                    if (n == "U") return 1;
                                    return std::nullopt;
                                },
                                dialect(Dialect::Cpm));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(kept, *v != 0);
    }
}

TEST(PortRules, WhatCannotBeConvertedIsReportedAndKeptAsAMarkedComment)
{
    struct Refusal {
        Dialect dialect;
        const char* source;
        int line;
        const char* reason;
    };
    const Refusal refusals[] = {
        {Dialect::M80, "\tpublic\tx", 1, "needs a linker"},
        {Dialect::M80, "\tcseg", 1, "needs a linker"},
        {Dialect::M80, "\t.z180", 1, "another processor"},
        {Dialect::M80, "\t.z80\n\tdjnz\tX\nX:", 2, "no 8080 instruction is written 'djnz X'"},
        {Dialect::M80, "\tld\ta,b", 1, "unknown operation 'ld'"},
        {Dialect::Cpm, "\tREPT\tN\n\tNOP\n\tENDM\nN\tEQU\t2", 1, "REPT count is not known"},
        {Dialect::Cpm, "\tDB\t'abc'+1", 1, "more than two characters"},
        {Dialect::Cpm, "\tFOO\t1", 1, "unknown operation 'FOO'"},
        {Dialect::Cpm, "\tMVI\tA,12X", 1, "'12X' is not a number"},
        {Dialect::Cpm, "\tDB\t'abc", 1, "string is not closed"},
        {Dialect::Cpm, "\tIFDEF\tX\n\tNOP\n\tENDIF", 1, "passes or symbol table"},
        {Dialect::Cpm, "\tENDIF", 1, "ENDIF without IF"},
        {Dialect::Cpm, "M\tMACRO\n\tM\n\tENDM\n\tM", 4, "nested too deeply"},
        {Dialect::Cpm, "\tREPT\t65535\n\tREPT\t65535\n\tNOP\n\tENDM\n\tENDM", 2, "exceeds"},
        {Dialect::Cpm, "\tINCLUDE\tNONE.LIB", 1, "no such file NONE.LIB"},
        {Dialect::M80, "\tcpi\t(add c)", 1, "an instruction used as a value, which the dialect does not allow"},
        {Dialect::Asm80, "\tMVI\tA,(MVI A,5)", 1, "an instruction of more than one byte used as a value"},
        {Dialect::Cpm, "\tMOV\tA,7", 1, "register operand expected"},
        {Dialect::Cpm, "LAB\t5", 1, "after the label"},
        {Dialect::Cpm, "\tRET\t5", 1, "after the operands"},
        {Dialect::Cpm, "\tPUSH\tH,1", 1, "after the operands"},
        {Dialect::Cpm, "\tDB\t1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,$", 1, "uses $ after its first item"},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.source);
        port::PortResult r = convert(c.source, c.dialect);
        ASSERT_FALSE(r.problems.empty());
        EXPECT_EQ(r.problems[0].file, "src/in.asm");
        EXPECT_EQ(r.problems[0].line, c.line);
        EXPECT_NE(r.problems[0].reason.find(c.reason), std::string::npos) << r.problems[0].reason;
        EXPECT_NE(r.files[0].text.find(port::refusedMarker), std::string::npos);
    }
}

TEST(PortRules, LongLinesAreCutWhereZavroWouldReadThemInPieces)
{
    // zavro reads a line of more than 199 characters as several lines.
    const std::string longComment = ";" + std::string(300, 'x');
    port::PortResult r = convert(longComment + "\n\tNOP\t;" + std::string(250, 'y'), Dialect::Cpm);
    EXPECT_TRUE(r.problems.empty());
    const std::vector<std::string> lines = body(r.files[0].text);
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 190u);
    EXPECT_EQ(lines[0] + lines[1].substr(1), longComment);
    EXPECT_EQ(lines[2][0], ';');
    EXPECT_EQ(lines[3][0], ';');
    EXPECT_EQ(lines[4], "\tNOP");

    // A long DB list goes on over several lines, a long string as several.
    std::string db = "LIST\tDB\t1";
    for (int i = 0; i < 100; ++i)
        db += ",1";
    r = convert(db + "\n\tDB\t'" + std::string(250, 'z') + "',2\t;end", Dialect::Cpm);
    EXPECT_TRUE(r.problems.empty());
    std::string all;
    size_t labelled = 0;
    for (const std::string& line : body(r.files[0].text)) {
        EXPECT_LE(line.size(), 190u);
        if (line.rfind("LIST_\tDB\t", 0) == 0)
            ++labelled;
        if (line[0] != ';')
            all += line.substr(line.find("DB\t") + 3) + ",";
    }
    EXPECT_EQ(labelled, 1u);
    std::string want;
    for (int i = 0; i < 101; ++i)
        want += "1,";
    want += "\"" + std::string(100, 'z') + "\",\"" + std::string(100, 'z') + "\",\"" + std::string(50, 'z') + "\",2,";
    EXPECT_EQ(all, want);

    // A statement that stays too long is refused.
    std::string sum = "\tLXI\tH,1";
    for (int i = 0; i < 100; ++i)
        sum += "+1";
    r = convert(sum, Dialect::Cpm);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_NE(r.problems[0].reason.find("longer than zavro reads"), std::string::npos);
    for (const std::string& line : body(r.files[0].text))
        EXPECT_EQ(line[0], ';');
}

TEST(PortRules, IncludedFilesThatIncludeEachOtherAreBounded)
{
    // Every file includes two others: without a bound, 2^16 files.
    const std::string twice = "\tINCLUDE\tA.INC\n\tINCLUDE\tB.INC\n";
    const std::map<std::string, std::string> files = {{"src/A.INC", twice}, {"src/B.INC", twice}};
    port::PortResult r = convert(twice, Dialect::Cpm, files);
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems[0].reason.find("includes itself"), std::string::npos) << r.problems[0].reason;
    const std::string chain = "\tINCLUDE\tA.INC\n\tINCLUDE\tA.INC\n";
    std::map<std::string, std::string> deep;
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string next(1, static_cast<char>(c + 1));
        deep[std::string("src/") + c + ".INC"] = "\tINCLUDE\t" + next + ".INC\n\tINCLUDE\t" + next + ".INC\n";
    }
    r = convert(chain, Dialect::Cpm, deep);
    EXPECT_LE(r.files.size(), 258u);
    bool bounded = false;
    for (const port::Problem& p : r.problems)
        if (p.reason.find("more than 256 included files") != std::string::npos ||
            p.reason.find("nested too deeply") != std::string::npos)
            bounded = true;
    EXPECT_TRUE(bounded);
}

TEST(PortRules, AllTheLinesReadInOneConversionAreBounded)
{
    // Neither nested nor an expansion: one file of 1000 lines included 51
    // times over, and a long line read a few thousand times.
    std::string many;
    for (int i = 0; i < 51; ++i)
        many += "\tINCLUDE\tB.INC\n";
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "\tNOP\n";
    port::PortResult r = convert(many, Dialect::Cpm, {{"src/B.INC", lines}});
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.back().reason.find("exceeds 50000 lines"), std::string::npos) << r.problems.back().reason;
    const std::string wide = "\tDB\t" + std::string(3000, '1') + "\n";
    std::string text;
    for (int i = 0; i < 20; ++i)
        text += wide;
    r = convert(many, Dialect::Cpm, {{"src/B.INC", text}});
    ASSERT_FALSE(r.problems.empty());
    EXPECT_NE(r.problems.back().reason.find("bytes of text"), std::string::npos) << r.problems.back().reason;
}

TEST(PortRules, IncludedFilesAreConvertedIntoTheirOwnFiles)
{
    const std::map<std::string, std::string> files = {
        {"src/defs.lib", "CR\tEQU\t0DH\r\nput\tmacro\tc\r\n\tmvi\ta,c\r\n\tendm\r\n"},
        {"src/MORE.INC", "\tDB\t'x'\r\n"},
    };
    port::PortResult r = convert("\tmaclib\tdefs\r\n\tput\tCR\r\n\tINCLUDE\tMORE.INC\r\n", Dialect::Cpm, files);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[1].name, "defs.a85");
    EXPECT_EQ(r.files[2].name, "MORE.a85");
    EXPECT_EQ(body(r.files[0].text),
              split("\tinclude\tdefs.a85\t;maclib defs\r\n;\tput\tCR\r\n\tmvi\ta,CR_\r\n"
                    "\tINCLUDE\tMORE.a85\t;INCLUDE MORE.INC\r"));
    EXPECT_EQ(r.files[1].text, "CR_\tEQU\t0DH\r\n;put\tmacro\tc\r\n;\tmvi\ta,c\r\n;\tendm\r\n");
    EXPECT_EQ(r.files[2].text, "\tDB\t\"x\"\r\n");
}

TEST(PortRules, AnIncludedNameIsMatchedWithoutRegardToCaseWhereNoneMatchesExactly)
{
    const std::map<std::string, std::string> files = {{"src/Math.Inc", "K\tEQU\t5\n"}, {"src/UNI.INC", "U\tEQU\t6\n"}};
    port::PortResult r = convert("\tINCLUDE\t\"MATH.INC\"\n\tINCLUDE\tuni.inc\n\tDB\tK,U\n", Dialect::Cpm, files);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[1].text, "K\tEQU\t5\n");
    // Upper case is among the names tried first; only Math.Inc is a match of case alone.
    EXPECT_EQ(r.caseMatches, (std::vector<std::pair<std::string, std::string>>{{"MATH.INC", "Math.Inc"}}));
}

TEST(PortRules, EndInAnIncludedFileEndsTheConditionalsItStopsIn)
{
    // The included file ends the assembly inside the settled IF; nothing is
    // left open.
    const std::map<std::string, std::string> files = {{"src/LAST.ASM", "\tNOP\n\tEND\n"}};
    port::PortResult r = convert("T\tEQU\t1\n\tIF\tT\n\tINCLUDE\tLAST.ASM\n\tENDIF\n\tEND\n", Dialect::M80, files);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    EXPECT_EQ(body(r.files[0].text), split("T\tEQU\t1\n;\tIF\tT\n\tINCLUDE\tLAST.a85\t;INCLUDE LAST.ASM\n;\tENDIF\n;\tEND"));
}

TEST(PortRules, AnM80IncludeWithoutExtensionReadsTheMacFile)
{
    const std::map<std::string, std::string> files = {{"src/DEFS.MAC", "K\tEQU\t5\n"}, {"src/DEFS", "K\tEQU\t6\n"}};
    port::PortResult r = convert("\tinclude\tdefs\n\tdb\tK\n", Dialect::M80, files);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[1].text, "K\tEQU\t5\n");
}

TEST(PortRules, DevicePrefixesOfIncludedFilesAreDropped)
{
    const std::map<std::string, std::string> files = {{"src/DEFS.SRC", "K\tEQU\t5\n"}};
    for (const char* line : {"$INCLUDE(:F1:DEFS.SRC)\n\tDB\tK\n", "\tINCLUDE\t(:F1:DEFS.SRC)\n\tDB\tK\n"}) {
        SCOPED_TRACE(line);
        port::PortResult r = convert(line, Dialect::Asm80, files);
        EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
        ASSERT_EQ(r.files.size(), 2u);
        EXPECT_EQ(r.files[1].name, "DEFS.a85");
        EXPECT_EQ(r.files[1].text, "K\tEQU\t5\n");
    }
}

TEST(PortRules, TheDialectIsGuessedFromItsSigns)
{
    std::string why;
    EXPECT_EQ(detect("\t.8080\n\taseg\n", &why), Dialect::M80);
    EXPECT_EQ(detect("\tMACLIB\tX\n", &why), Dialect::Cpm);
    EXPECT_EQ(detect("$MOD85\n", &why), Dialect::Asm80);
    EXPECT_EQ(detect("\tNOP\n", &why), Dialect::Cpm);
    // The CP/M macro assembler's listing switches, and a macro parameter
    // called "name", are no signs of the Intel dialect.
    EXPECT_EQ(detect("$-MACRO\n\tNOP\n", &why), Dialect::Cpm);
    EXPECT_EQ(detect("m\tMACRO\tname,n\nname&n:\tDB\tn\n\tENDM\n", &why), Dialect::Cpm);
    EXPECT_EQ(detect("\tNAME\tMAIN\n", &why), Dialect::Asm80);
    EXPECT_FALSE(why.empty());
}

}  // namespace
