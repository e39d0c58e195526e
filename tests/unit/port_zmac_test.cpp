// zavro-port's zmac dialect (zmac in 8080 mode with its Digital Research
// compatibility): small sources beside the zavro source expected for them,
// expressions with the value zmac gives them against zavro's value of the
// conversion, and the bytes where the two assemblers' readings part.
#include <gtest/gtest.h>

#include "port/converter.h"
#include "port/detect.h"
#include "port_harness.h"

namespace {

using porttest::body;
using porttest::split;

const port::Dialect& zmac()
{
    return porttest::dialect("zmac");
}

const porttest::Conversion cases[] = {
    // "!" between statements; "$" inside names ignored; lower-case radix letters kept.
    {"ldevtb:\tdb\t'C',11111100b ! dw X\nX\tequ\t0", "ldevtb:\tdb\t\"C\",11111100b \n\t dw X\nX\tequ\t0"},
    // The "!" right after a value still separates: zmac's --dri reading, the one
    // that gives the published bytes (a zmac without it rejects these lines).
    {"\tdb\t'A' ! db LOW X+1! db 0\nX\tequ\t1", "\tdb\t\"A\" \n\t db LOW X+1\n\t db 0\nX\tequ\t1"},
    {"CTRL$C\tequ\t3\n\tmvi\ta,CTRLC", "CTRLC\tequ\t3\n\tmvi\ta,CTRLC"},
    {"RST0\tequ\t0c7h\n\tdb\tRST0", "RST0_\tequ\t0c7h\n\tdb\tRST0_"},
    // Comment lines and listing switches.
    {"* comment\n$-MACRO\n\tnop", "* comment\n;$-MACRO\n\tnop"},
    // LOW and HIGH before an expression bind to its first operand.
    {"\tmvi\tl,LOW savSP+1\nsavSP\tequ\t0ffd0h", "\tmvi\tl,LOW savSP+1\nsavSP\tequ\t0ffd0h"},
    // A mnemonic used as a value is its code byte; a name the source defines is that name.
    {"\tmvi\ta,JMP\n\tdb\tmov,mvi,rst,cpi", "\tmvi\ta,0C3H\n\tdb\t040H,006H,0C7H,0FEH"},
    {"jmp\tequ\t5\n\tdb\tjmp", "jmp_\tequ\t5\n\tdb\tjmp_"},
    // Directives with or without a ".", DS with a fill, DC of a string.
    {"\t.org\t100h\n\t.db\t1\n\tds\t3,0e5h\n\tdc\t'ab'", "\torg\t100h\n\tdb\t1\n\tds\t3,0e5h\n\tdb\t061H,0E2H"},
    {"\tcseg\n\tpublic\tx\n\tname\t'mon'", ";\tcseg\n;\tpublic\tx\n;\tname\t'mon'"},
    // A parameter with "?" in front and no argument is a local name.
    {"m\tmacro\tr,?l\n?l:\tdcr\tr\n\tjnz\t?l\n\tendm\n\tm\tb\n\tm\tc,there",
     ";m\tmacro\tr,?l\n;?l:\tdcr\tr\n;\tjnz\t?l\n;\tendm\n;\tm\tb\nQQ0001:\tdcr\tb\n\tjnz\tQQ0001\n;\tm\tc,there\n"
     "there:\tdcr\tc\n\tjnz\tthere"},
    // The Zilog mnemonics beside the 8080's; CP and JP with a value are the 8080's until .z80.
    {"\tld\ta,b\n\tcp\tX\n\tjp\tnz,X\n\t.z80\n\tcp\t5\n\tjp\tX\n\t.8080\n\tjp\tX\nX\tequ\t0",
     "\tmov\ta,b\n\tcp\tX\n\tjnz\tX\n;\t.z80\n\tcpi\t5\n\tjmp\tX\n;\t.8080\n\tjp\tX\nX\tequ\t0"},
};

TEST(PortZmac, EachRuleConvertsItsSmallSource)
{
    porttest::expectConversions(cases, zmac());
}

// The values: as zmac computes it.
const porttest::Value values[] = {
    {"2+2*3", 8},            {"1 << 2 + 1", 8},        {"6 & 3 == 3", 0},        {"1 | 2 ^ 3", 1},
    {"3 > 2 == 1", 1},       {"1 && 0 || 1", 1},       {"2 && 3", 1},            {"5 mod 3", 2},
    {"1 && 0", 0},           {"0 || 0", 0},
    {"not 0", 0xFFFF},       {"~1", 0xFFFE},           {"2 eq 2", 1},            {"3 shl 2", 12},
    {"LOW 1234h+1", 0x35},   {"HIGH 1234h+1", 0x13},   {"low (1234h+1)", 0x35},  {"-'P'", 0xFFB0},
    {"'X'-'A'+1", 0x18},     {"'AB'", 0x4241},         {"\"a\"", 0x61},          {"0x1F", 0x1F},
    {"1$000b", 8},           {"17q+10o", 23},          {"7/2", 3},               {"3 <> 4", 1},
    // zmac's integers are 32 bits, signed: where they part from zavro's
    // 16 unsigned ones, the value zmac computes is written.
    {"-7/2", 0xFFFD},        {"not 0 >> 8", 0xFFFF},   {"-1 >> 28", 0xF},        {"(1-2) < 1", 1},
    {"0ffffffffh == -1", 1}, {"10000h > 0ffffh", 1},   {"7fffffffh+1 < 0", 1},
};

TEST(PortZmac, ConvertedExpressionsKeepZmacsValue)
{
    porttest::expectValues(values, zmac());
}

TEST(PortZmac, TwoCharactersAreWorthTheFirstPlus256TimesTheSecond)
{
    // The same word as data puts the first character first, where the
    // Intel assemblers put it second.
    port::PortResult r = porttest::convert("\tdw\t'AB'\n\tlxi\th,'CD'", zmac());
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
    EXPECT_EQ(body(r.files[0].text), split("\tdw\t04241H\n\tlxi\th,04443H"));
    const porttest::Assembly a = porttest::assembled(r);
    ASSERT_EQ(a.exitCode, 0) << a.reports;
    EXPECT_EQ(a.hex(), "41 42 21 43 44");
}

TEST(PortZmac, WhatZmacReadsOtherwiseIsRefused)
{
    const porttest::Refusal refusals[] = {
        // zmac divides, shifts and compares signed values of 32 bits: what
        // depends on a value not known while converting and may lie outside
        // 0 to 0FFFFH is refused.
        {"\tdb\t(X-1)/2\nX\tequ\tY\nY:", "operator / on a value that may lie outside 0 to 0FFFFH"},
        {"\tdb\t(A-B)/2\nA:\tnop\nB:", "operator / on a value that may lie outside 0 to 0FFFFH"},
        {"\tdc\t3,0", "a DC item that is no string"},  // the repeat form of DC
        // zmac's order of the characters of a longer string is not described:
        // such a string has no known value.
        {"\tdw\t'abc' && 1", "operator && on a value that may lie outside"},
        {"\tdjnz\tX\nX:", "no 8080 instruction is written 'djnz X'"},
        {"\t.z180", "selects another processor"},
    };
    porttest::expectRefusals(refusals, zmac());
    // A later address less an earlier one is taken to be a length, 0 to
    // 0FFFFH; conditions that the converter settles take zmac's values.
    port::PortResult r = porttest::convert(
        "A:\tnop\nB:\tnop\nL\tequ\tB-A\n\tmvi\tb,L/2\n\tdb\t(B-A)/2\nM\tequ\t$-A\n\tdb\tM/2\n"
        "\tif\t-1 < 0\n\tdb\t1\n\tendif\n\tiflt\t0-1,0\n\tdb\t2\n\tendif",
        zmac());
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    const porttest::Assembly a = porttest::assembled(r);
    ASSERT_EQ(a.exitCode, 0) << a.reports;
    EXPECT_EQ(a.hex(), "00 00 06 00 00 02 01 02");
}

TEST(PortZmac, ItsOwnDirectivesAreItsSign)
{
    std::string why;
    EXPECT_EQ(port::detectDialect("\tifne\tA,1\n", porttest::zavro(), &why).name, "zmac");
    EXPECT_EQ(port::detectDialect("\tjrpromote\t1\n", porttest::zavro(), &why).name, "zmac");
    // Where no line shows a sign: a mnemonic used as a value, which only
    // zmac reads as its code byte; not where the source may define the
    // word (a label, a parameter), nor an operand of a column-1 operation
    // that another dialect reads as a label.
    EXPECT_EQ(port::detectDialect("\tmvi\ta,JMP\n", porttest::zavro(), &why).name, "zmac");
    EXPECT_EQ(why, "JMP used as a value, which zmac reads as the code byte of the instruction");
    for (const char* other : {"\tmvi\ta,JMP\n\tmaclib\tx\n", "JMP:\tnop\n\tmvi\ta,JMP\n",
                              "M\tMACRO\tcall\n\tDB\tcall\n\tENDM\n", "ADD\tLXI\tH,X\n"}) {
        SCOPED_TRACE(other);
        EXPECT_NE(port::detectDialect(other, porttest::zavro(), &why).name, "zmac");
    }
}

}  // namespace
