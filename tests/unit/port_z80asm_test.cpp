// zavro-port's z80asm dialect (z80pack's z80asm in 8080 mode): small
// sources beside the zavro source expected for them, expressions with the
// value z80asm gives them against zavro's value of the conversion, and the
// bytes of the rules that place them.
#include <gtest/gtest.h>

#include "port/converter.h"
#include "port/detect.h"
#include "port_harness.h"

namespace {

using porttest::body;
using porttest::split;

const port::Dialect& z80asm()
{
    return porttest::dialect("z80asm");
}

const porttest::Conversion cases[] = {
    // Column 1 holds a label, with or without a colon, even one named like an operation.
    {"LOOP\tDCR\tB\nNEXT:\tJNZ\tLOOP\nRET\n\tRET", "LOOP\tDCR\tB\nNEXT:\tJNZ\tLOOP\nRET_\n\tRET"},
    // Comment lines: "*" in column 1, "$" before no name; before a name, a label.
    {"* note\n$ listing options\n\tNOP", "* note\n;$ listing options\n\tNOP"},
    {"$HERE\tEQU\t1\n\tDB\t$HERE", "Z$HERE\tEQU\t1\n\tDB\tZ$HERE"},
    // Names: ".", "?", "@" and "$" inside, eight significant characters.
    {"@USER\tEQU\t1\nA.B$\tEQU\t2\n\tDB\t@USER,A.B$", "AUSER\tEQU\t1\nA_B$\tEQU\t2\n\tDB\tAUSER,A_B$"},
    {"COUNTER1\tEQU\t1\n\tDB\tCOUNTER12", "COUNTER1\tEQU\t1\n\tDB\tCOUNTER1"},
    // Data: the DEF spellings, double quotes, DC.
    {"\tDEFB\t1,'A'\n\tDEFW\t2\n\tDEFS\t3\n\tDEFM\t\"it's\"\n\tDEFC\t'ab'",
     "\tDB\t1,\"A\"\n\tDW\t2\n\tDS\t3\n\tDB\t\"it's\"\n\tDB\t061H,0E2H"},
    {"\tDS\t2,0E5H", "\tDS\t2,0E5H"},
    // Settled conditionals on 0 and NOT 0 flags.
    {"FALSE\tEQU\t0\nTRUE\tEQU\tNOT FALSE\n\tIF\tTRUE\n\tDB\t1\n\tELSE\n\tDB\t2\n\tENDIF\n\tIFF\tTRUE\n\tDB\t3\n\tENDIF",
     "FALSE_\tEQU\t0\nTRUE_\tEQU\tNOT FALSE_\n;\tIF\tTRUE\n\tDB\t1\n;\tELSE\n;\tDB\t2\n;\tENDIF\n;\tIFF\tTRUE\n;\tDB\t3\n"
     ";\tENDIF"},
    // IFEQ and IFNEQ on two values, settled or left to zavro.
    {"K\tEQU\t2\n\tIFEQ\tK,2\n\tDB\t1\n\tENDIF\n\tIFNEQ\tK+1,L\n\tDB\t2\n\tENDIF\nL\tEQU\t3",
     "K\tEQU\t2\n;\tIFEQ\tK,2\n\tDB\t1\n;\tENDIF\n\tIF\tK+1!=L\n\tDB\t2\n\tENDIF\nL\tEQU\t3"},
    // Operators: SHL on the level of "*", AND, XOR and OR on the loosest level together.
    {"\tLXI\tB,(P OR Q) SHL 8 + 0F0H\nP\tEQU\t1\nQ\tEQU\t2", "\tLXI\tB,((P|Q)<<8)+0F0H\nP\tEQU\t1\nQ\tEQU\t2"},
    {"\tMVI\tA,1 OR 2 AND 4", "\tMVI\tA,(1|2)&4"},
    // Macros with LOCAL names, one per expansion.
    {"M\tMACRO\tC\n\tLOCAL\tL\nL:\tCPI\tC\n\tJZ\tL\n\tENDM\n\tM\t' '\n\tM\t'='",
     ";M\tMACRO\tC\n;\tLOCAL\tL\n;L:\tCPI\tC\n;\tJZ\tL\n;\tENDM\n;\tM\t' '\nQQ0001:\tCPI\t'\\s'\n\tJZ\tQQ0001\n"
     ";\tM\t'='\nQQ0002:\tCPI\t'='\n\tJZ\tQQ0002"},
    // Listing directives, the linker's words read and ignored.
    {"\tTITLE\t'MONITOR'\n\tPAGE\t62\n\tEJECT\n\tPUBLIC\tX\n\tEXTRN\tY\n\tASEG",
     "\tTITLE\tMONITOR\n\tPAGELENGTH\t62\n\tEJECT\n;\tPUBLIC\tX\n;\tEXTRN\tY\n;\tASEG"},
    // .Z80 and .8080 switch between the mnemonics.
    {"\t.Z80\n\tLD\tA,(HL)\n\tJP\tNZ,0\n\t.8080\n\tJP\t0", ";\t.Z80\n\tMOV\tA,M\n\tJNZ\t0\n;\t.8080\n\tJP\t0"},
};

TEST(PortZ80asm, EachRuleConvertsItsSmallSource)
{
    porttest::expectConversions(cases, z80asm());
}

// The values: as z80asm computes it.
const porttest::Value values[] = {
    {"1 SHL 4 + 1", 17},       {"1 + 1 SHL 4", 17},       {"1 OR 2 AND 0", 0},       {"6 AND 3 OR 8", 10},
    {"2 EQ 2 AND 1", 1},       {"2 + 3 EQ 5", 0xFFFF},    {"NOT 1 + 1", 0xFFFF},     {"-1 SHR 8", 0x00FF},
    {"NOT 0 SHR 8", 0x00FF},   {"7 MOD 4 * 2", 6},        {"HIGH 1234H + 1", 0x13},  {"LOW 1234H SHL 4", 0x340},
    {"10 % 3", 1},             {"5 & 3 | 8", 9},          {"5 ^ 1", 4},              {"~0", 0xFFFF},
    {"3 == 3", 0xFFFF},        {"3 != 3", 0},             {"3 <> 4", 0xFFFF},        {"2 <= 3", 0xFFFF},
    {"1 << 4 >> 2", 4},        {"'AB'", 0x4142},          {"\"a\"+1", 0x62},         {"''''", 0x27},
    {"1$000B", 8},             {"0FFH", 0xFF},            {"17Q", 15},               {"12D", 12},
};

TEST(PortZ80asm, ConvertedExpressionsKeepZ80asmsValue)
{
    porttest::expectValues(values, z80asm());
}

TEST(PortZ80asm, DsReservesAloneAndFillsWithAValue)
{
    // The RAM reserved at 0 is overlaid by code at 0 later: reserving
    // places nothing.
    port::PortResult r = porttest::convert(
        "\tORG\t0\nRAM:\tDS\t3\n\tORG\t0\nBOOT:\tDB\t1\n\tDS\t2\n\tDS\t2,0E5H\nTOP\tEQU\t$\n\tDS\t8-TOP,0\n\tEND", z80asm());
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
    const porttest::Assembly a = porttest::assembled(r);
    ASSERT_EQ(a.exitCode, 0) << a.reports;
    const std::map<uint16_t, uint8_t> expected = {{0, 1}, {3, 0xE5}, {4, 0xE5}, {5, 0}, {6, 0}, {7, 0}};
    EXPECT_EQ(a.bytes, expected);
}

TEST(PortZ80asm, ALineIsReadToItsHundredAndTwentyEighthCharacter)
{
    std::string items;
    for (int k = 0; k < 61; ++k)
        items += "1,";
    const std::string line = "\tDB\t" + items + "12,3";  // ",3" after the 128th character
    // A comment that starts within them stays whole.
    port::PortResult r = porttest::convert(line + "\n\tNOP\t;" + std::string(200, 'c'), z80asm());
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
    const std::vector<std::string> lines = body(r.files[0].text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "\tDB\t" + items + "12;,3");
    const porttest::Assembly a = porttest::assembled(r);
    ASSERT_EQ(a.exitCode, 0) << a.reports;
    ASSERT_EQ(a.bytes.size(), 63u);
    EXPECT_EQ(a.bytes.at(61), 12);
    EXPECT_EQ(a.bytes.at(62), 0);  // the NOP
}

TEST(PortZ80asm, ZavroPlacesTheBytesZ80asmPlaces)
{
    struct Placed {
        const char* source;
        const char* bytes;
    };
    const Placed placed[] = {
        // A flag of NOT 0 defined after the IF: zavro decides it.
        {"\tIF\tDEBUG\n\tDB\t1\n\tELSE\n\tDB\t2\n\tENDIF\n\tIF\tNOT DEBUG\n\tDB\t3\n\tENDIF\nDEBUG\tEQU\tNOT 0", "01"},
        // A label on an IF line takes the address there, whether or not the region is assembled.
        {"\tORG\t100H\nBASIC:\tIF\tFLAG\n\tNOP\n\tENDIF\n\tDW\tBASIC\nFLAG\tEQU\t0", "00 01"},
    };
    for (const Placed& c : placed) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(porttest::placed(c.source, z80asm()), c.bytes);
    }
}

TEST(PortZ80asm, EndInAnIncludedFileEndsThatFile)
{
    const std::map<std::string, std::string> files = {{"src/PART.ASM", "\tDB\t1\n\tEND\n\tDB\t9\n"}};
    port::PortResult r = porttest::convert("\tINCLUDE\tPART.ASM\n\tDB\t2\n\tEND\n\tDB\t8\n", z80asm(), files);
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
    ASSERT_EQ(r.files.size(), 2u);
    EXPECT_EQ(r.files[1].text, "\tDB\t1\n;\tEND\n;\tDB\t9\n");
    const porttest::Assembly a = porttest::assembled(r);
    ASSERT_EQ(a.exitCode, 0) << a.reports;
    EXPECT_EQ(a.hex(), "01 02");
}

TEST(PortZ80asm, MaclibIncludesTheFileAsNamed)
{
    const std::map<std::string, std::string> files = {{"src/defs.asm", "K\tEQU\t5\n"}, {"src/MORE", "\tDB\tK\n"}};
    port::PortResult r = porttest::convert("\tMACLIB\tdefs.asm\n\tMACLIB\tMORE\n", z80asm(), files);
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[2].text, "\tDB\tK\n");
}

TEST(PortZ80asm, WhatZ80asmReadsOtherwiseIsRefused)
{
    const porttest::Refusal refusals[] = {
        {"\tLD\tA,B", "unknown operation 'LD'"},  // 8080 mode: no Zilog mnemonics before .Z80
        {"\t.Z80\n\tDJNZ\t0", "no 8080 instruction is written 'DJNZ 0'"},
        {"\tIFDEF\tX\n\tNOP\n\tENDIF", "passes or symbol table"},
        {"\tMVI\tA,1 ! RET", "'!'"},  // no statement separator
        {"\tDC\t1", "a DC item that is no string"},
        {"\tIFEQ\t1\n\tENDIF", "IFEQ needs two values separated by a comma"},
    };
    porttest::expectRefusals(refusals, z80asm());
}

TEST(PortZ80asm, ItsOwnDirectivesAreItsSign)
{
    std::string why;
    EXPECT_EQ(port::detectDialect("\tNOP\n\tDEFZ\t'text'\n", porttest::zavro(), &why).name, "z80asm");
    EXPECT_EQ(port::detectDialect("\tIFNEQ\tX,1\n", porttest::zavro(), &why).name, "z80asm");
}

}  // namespace
