// The Zilog mnemonics of the 8080's instructions: each Zilog form beside the
// 8080 line it becomes and the bytes the Z80's own encoding gives it, which
// zavro must assemble from the converted line; the instructions only the Z80
// has are refused; the directives that switch the set.
#include <gtest/gtest.h>

#include "port/converter.h"
#include "port_harness.h"

namespace {

using porttest::body;
using porttest::split;

// A dialect that reads its statements in the set from the start.
port::Dialect reading(port::MnemonicSet set)
{
    port::Dialect d = porttest::dialect("cpm");
    d.mnemonics = set;
    return d;
}

const port::Dialect& zilog()
{
    static const port::Dialect d = reading(port::MnemonicSet::Zilog);
    return d;
}

const port::Dialect& mixed()
{
    static const port::Dialect d = reading(port::MnemonicSet::Mixed);
    return d;
}

// Names of the cases' operands, defined after the instruction.
const char* const definitions = "\nX\tEQU\t1234H\nP\tEQU\t10H\nVEC\tEQU\t28H";

struct Case {
    const port::Dialect& (*dialect)();
    const char* source;  // one statement
    const char* intel;   // the converted line
    const char* bytes;   // as the Z80 (and the 8080) encode the instruction
};

const Case cases[] = {
    // Loads
    {zilog, "\tLD\tA,B", "\tMOV\tA,B", "78"},
    {zilog, "\tLD\tB,(HL)", "\tMOV\tB,M", "46"},
    {zilog, "\tLD\t(HL),C", "\tMOV\tM,C", "71"},
    {zilog, "\tLD\tD,12H", "\tMVI\tD,12H", "16 12"},
    {zilog, "\tLD\t(HL),5", "\tMVI\tM,5", "36 05"},
    {zilog, "\tLD\tA,(BC)", "\tLDAX\tB", "0A"},
    {zilog, "\tLD\tA,(DE)", "\tLDAX\tD", "1A"},
    {zilog, "\tLD\t(BC),A", "\tSTAX\tB", "02"},
    {zilog, "\tLD\t(DE),A", "\tSTAX\tD", "12"},
    {zilog, "\tLD\tA,(X)", "\tLDA\t(X)", "3A 34 12"},
    {zilog, "\tLD\t(X+1),A", "\tSTA\t(X+1)", "32 35 12"},
    {zilog, "\tLD\tHL,(X)", "\tLHLD\t(X)", "2A 34 12"},
    {zilog, "\tLD\t(X),HL", "\tSHLD\t(X)", "22 34 12"},
    {zilog, "\tLD\tSP,HL", "\tSPHL", "F9"},
    {zilog, "\tLD\tBC,X", "\tLXI\tB,X", "01 34 12"},
    {zilog, "\tLD\tSP,0", "\tLXI\tSP,0", "31 00 00"},
    {zilog, "\tLD\tHL,(X)+1", "\tLXI\tH,(X)+1", "21 35 12"},  // brackets around part of it: a value
    {zilog, "\tPUSH\tAF", "\tPUSH\tPSW", "F5"},
    {zilog, "\tPOP\tBC", "\tPOP\tB", "C1"},
    {zilog, "\tPUSH\tHL", "\tPUSH\tH", "E5"},
    {zilog, "\tEX\tDE,HL", "\tXCHG", "EB"},
    {zilog, "\tEX\t(SP),HL", "\tXTHL", "E3"},
    // Arithmetic and logic, with and without the "A,"
    {zilog, "\tADD\tA,C", "\tADD\tC", "81"},
    {zilog, "\tADD\tA,(HL)", "\tADD\tM", "86"},
    {zilog, "\tADD\tA,5", "\tADI\t5", "C6 05"},
    {zilog, "\tADD\tHL,SP", "\tDAD\tSP", "39"},
    {zilog, "\tADD\tHL,BC", "\tDAD\tB", "09"},
    {zilog, "\tADC\tA,D", "\tADC\tD", "8A"},
    {zilog, "\tADC\tA,7", "\tACI\t7", "CE 07"},
    {zilog, "\tSUB\tE", "\tSUB\tE", "93"},
    {zilog, "\tSUB\t3", "\tSUI\t3", "D6 03"},
    {zilog, "\tSUB\tA,(HL)", "\tSUB\tM", "96"},
    {zilog, "\tSBC\tA,B", "\tSBB\tB", "98"},
    {zilog, "\tSBC\tA,1", "\tSBI\t1", "DE 01"},
    {zilog, "\tAND\t0FH", "\tANI\t0FH", "E6 0F"},
    {zilog, "\tAND\tB", "\tANA\tB", "A0"},
    {zilog, "\tXOR\tA", "\tXRA\tA", "AF"},
    {zilog, "\tXOR\t(HL)", "\tXRA\tM", "AE"},
    {zilog, "\tOR\tL", "\tORA\tL", "B5"},
    {zilog, "\tOR\t80H", "\tORI\t80H", "F6 80"},
    {zilog, "\tCP\t(HL)", "\tCMP\tM", "BE"},
    {zilog, "\tCP\t'0'", "\tCPI\t'0'", "FE 30"},
    {zilog, "\tINC\tA", "\tINR\tA", "3C"},
    {zilog, "\tINC\t(HL)", "\tINR\tM", "34"},
    {zilog, "\tINC\tDE", "\tINX\tD", "13"},
    {zilog, "\tDEC\tB", "\tDCR\tB", "05"},
    {zilog, "\tDEC\t(HL)", "\tDCR\tM", "35"},
    {zilog, "\tDEC\tSP", "\tDCX\tSP", "3B"},
    // Jumps, calls, returns, restarts
    {zilog, "\tJP\tX", "\tJMP\tX", "C3 34 12"},
    {zilog, "\tJP\tNZ,X", "\tJNZ\tX", "C2 34 12"},
    {zilog, "\tJP\tC,X", "\tJC\tX", "DA 34 12"},
    {zilog, "\tJP\tM,X", "\tJM\tX", "FA 34 12"},
    {zilog, "\tJP\tPE,X", "\tJPE\tX", "EA 34 12"},
    {zilog, "\tJP\t(HL)", "\tPCHL", "E9"},
    {zilog, "\tCALL\tX", "\tCALL\tX", "CD 34 12"},
    {zilog, "\tCALL\tZ,X", "\tCZ\tX", "CC 34 12"},
    {zilog, "\tCALL\tPO,X", "\tCPO\tX", "E4 34 12"},
    {zilog, "\tRET", "\tRET", "C9"},
    {zilog, "\tRET\tNC", "\tRNC", "D0"},
    {zilog, "\tRET\tP", "\tRP", "F0"},
    {zilog, "\tRST\t38H", "\tRST\t7", "FF"},
    {zilog, "\tRST\t8", "\tRST\t1", "CF"},
    {zilog, "\tRST\t0", "\tRST\t0", "C7"},
    {zilog, "\tRST\t3", "\tRST\t3", "DF"},  // the 8080's digit
    {zilog, "\tRST\tVEC", "\tRST\t5", "EF"},  // a name defined further on
    // Input, output, control
    {zilog, "\tIN\tA,(P)", "\tIN\t(P)", "DB 10"},
    {zilog, "\tOUT\t(P+1),A", "\tOUT\t(P+1)", "D3 11"},
    {zilog, "\tNOP", "\tNOP", "00"},
    {zilog, "\tHALT", "\tHLT", "76"},
    {zilog, "\tDI", "\tDI", "F3"},
    {zilog, "\tEI", "\tEI", "FB"},
    {zilog, "\tDAA", "\tDAA", "27"},
    {zilog, "\tCPL", "\tCMA", "2F"},
    {zilog, "\tSCF", "\tSTC", "37"},
    {zilog, "\tCCF", "\tCMC", "3F"},
    {zilog, "\tRLCA", "\tRLC", "07"},
    {zilog, "\tRRCA", "\tRRC", "0F"},
    {zilog, "\tRLA", "\tRAL", "17"},
    {zilog, "\tRRA", "\tRAR", "1F"},
    // Spelling: the case of the source, its label and comment, blanks
    {zilog, "loop:\tld\ta , ( hl )\t; next", "loop:\tmov\ta,m\t; next", "7E"},
    {zilog, "\tjp\tnz,x", "\tjnz\tx", "C2 34 12"},
    // A word of both sets, read in each set
    {zilog, "\tCP\t12H", "\tCPI\t12H", "FE 12"},
    {mixed, "\tCP\tX", "\tCP\tX", "F4 34 12"},  // the 8080's call if positive
    {zilog, "\tJP\tX", "\tJMP\tX", "C3 34 12"},
    {mixed, "\tJP\tX", "\tJP\tX", "F2 34 12"},  // the 8080's jump if positive
    {mixed, "\tCP\tB", "\tCMP\tB", "B8"},       // no value: Zilog's compare
    {mixed, "\tJP\t(HL)", "\tPCHL", "E9"},
    {mixed, "\tJP\tNZ,X", "\tJNZ\tX", "C2 34 12"},
    {mixed, "\tCPI\t5", "\tCPI\t5", "FE 05"},
    {mixed, "\tRLC", "\tRLC", "07"},
    {zilog, "\tRLC", "\tRLC", "07"},  // no Zilog form without an operand
    {mixed, "\tPUSH\tB", "\tPUSH\tB", "C5"},
    {mixed, "\tPUSH\tBC", "\tPUSH\tB", "C5"},
    {zilog, "\tPUSH\tD", "\tPUSH\tD", "D5"},
    {mixed, "\tADD\t5", "\tADI\t5", "C6 05"},
    {mixed, "\tSUB\tM", "\tSUB\tM", "96"},
    {mixed, "\tRET\tZ", "\tRZ", "C8"},
    {mixed, "\tIN\t5", "\tIN\t5", "DB 05"},
    {mixed, "\tRST\t7", "\tRST\t7", "FF"},
    {mixed, "\tRST\t30H", "\tRST\t6", "F7"},
    {mixed, "\tMOV\tA,B", "\tMOV\tA,B", "78"},
    {zilog, "\tMVI\tA,1", "\tMVI\tA,1", "3E 01"},
};

TEST(PortZilog, EachZilogFormBecomesThe8080InstructionOfTheSameBytes)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        port::PortResult r = porttest::convert(std::string(c.source) + definitions, c.dialect());
        ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
        const std::vector<std::string> lines = body(r.files[0].text);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.intel);
        const porttest::Assembly a = porttest::assembled(r);
        EXPECT_EQ(a.exitCode, 0) << a.reports;
        EXPECT_EQ(a.hex(), c.bytes);
    }
}

TEST(PortZilog, ARestartTakesTheValueItsNameHasAtThatLine)
{
    port::PortResult r = porttest::convert("V\tSET\t8\n\tRST\tV\nV\tSET\t10H\n\tRST\tV", zilog());
    ASSERT_TRUE(r.problems.empty()) << r.problems[0].reason;
    EXPECT_EQ(body(r.files[0].text), split("V\tSET\t8\n\tRST\t1\nV\tSET\t10H\n\tRST\t2"));
    EXPECT_EQ(porttest::assembled(r).hex(), "CF D7");
}

TEST(PortZilog, WhatThe8080DoesNotHaveIsRefused)
{
    const char* const refused[] = {
        "\tDJNZ\tX",       "\tJR\tNZ,X",     "\tLDIR",         "\tLD\tA,I",          "\tLD\t(IX+2),A",
        "\tJP\t(IX)",      "\tPUSH\tIY",     "\tLD\tBC,(X)",   "\tEX\tAF,AF'",       "\tIN\tB,(C)",
        "\tADC\tHL,BC",    "\tLD\t(BC),B",   "\tLD\tB,(X)",    "\tCPI",              "\tBIT\t3,A",
        "\tLD\tA,M",       "\tINC\t",        "\tRET\tX",       "\tEX\tHL,DE",        "\tOUT\t(C),A",
    };
    for (const port::Dialect& (*d)() : {zilog, mixed}) {
        for (const char* source : refused) {
            SCOPED_TRACE(std::string(d().mnemonics == port::MnemonicSet::Zilog ? "zilog: " : "mixed: ") + source);
            port::PortResult r = porttest::convert(std::string(source) + definitions, d());
            ASSERT_EQ(r.problems.size(), 1u);
            EXPECT_EQ(r.problems[0].line, 1);
            EXPECT_NE(r.problems[0].reason.find("no 8080 instruction is written"), std::string::npos)
                << r.problems[0].reason;
            EXPECT_EQ(body(r.files[0].text)[0], port::refusedMarker + std::string(source));
        }
    }
    // A restart that is neither an 8080 digit nor a restart address, or
    // whose value is not known while converting.
    for (const char* source : {"\tRST\t9", "\tRST\t40H", "\tRST\tHERE\nHERE:"}) {
        SCOPED_TRACE(source);
        port::PortResult r = porttest::convert(source, zilog());
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].reason.find("RST needs"), std::string::npos) << r.problems[0].reason;
    }
}

TEST(PortZilog, DirectivesSwitchTheSetForTheStatementsAfterThem)
{
    port::Dialect d = porttest::dialect("cpm");
    // In front of the common spellings of .Z80 and .8080.
    d.directives.insert(d.directives.begin(), {{".Z80", port::Meaning::ZilogMnemonics},
                                               {".8080", port::Meaning::IntelMnemonics},
                                               {"MIXED", port::Meaning::MixedMnemonics},
                                               {"Z80SYNTAX", port::Meaning::NamedMnemonics}});
    d.mnemonicOperands = {{"OFF", port::MnemonicSet::Intel}, {"ON", port::MnemonicSet::Mixed},
                          {"EXCLUSIVE", port::MnemonicSet::Zilog}};

    port::PortResult r = porttest::convert(
        "\tJP\tX\n\t.Z80\n\tJP\tX\nM\tMACRO\n\tLD\tA,B\n\tENDM\n\tM\n\t.8080\n\tJP\tX\n"
        "\tZ80SYNTAX\tEXCLUSIVE\n\tJP\tX\nL:\tZ80SYNTAX\ton\n\tJP\tX\n\tMIXED\n\tLD\tA,B\nX\tEQU\t0",
        d);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    EXPECT_EQ(body(r.files[0].text),
              split("\tJP\tX\n;\t.Z80\n\tJMP\tX\n;M\tMACRO\n;\tLD\tA,B\n;\tENDM\n;\tM\n\tMOV\tA,B\n;\t.8080\n\tJP\tX\n"
                    ";\tZ80SYNTAX\tEXCLUSIVE\n\tJMP\tX\nL:\n;L:\tZ80SYNTAX\ton\n\tJP\tX\n;\tMIXED\n\tMOV\tA,B\n"
                    "X\tEQU\t0"));

    // After the switch back, a Zilog word is no instruction; a switch under
    // a condition not known while converting, or to a set not named, is refused.
    const porttest::Refusal refusals[] = {
        {"\t.Z80\n\t.8080\n\tLD\tA,B", "unknown operation 'LD'", 3},
        {"\tIF\tU\n\t.Z80\n\tENDIF\nU\tEQU\t1\n", ".Z80 under a condition that is not known", 2},
        {"\tZ80SYNTAX\tMAYBE", "Z80SYNTAX needs one of OFF, ON, EXCLUSIVE", 1},
        {"\t.Z80\t1", "unexpected '1' after .Z80", 1},
    };
    porttest::expectRefusals(refusals, d);
}

}  // namespace
