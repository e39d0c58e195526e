// The AS macro assembler's dialect (--from as): small sources beside the
// zavro lines expected for them; expressions with the value AS gives them
// (wide signed values, AS's precedence) against zavro's value of the
// conversion; the bytes zavro assembles where the conversion is more than a
// rewrite of each line (conditionals not known while converting, PHASE);
// and what is refused.
#include <gtest/gtest.h>

#include "port/detect.h"
#include "port_harness.h"

namespace {

using porttest::body;
using porttest::split;

const port::Dialect& as()
{
    return porttest::dialect("as");
}

port::PortResult convert(const std::string& source, const std::map<std::string, std::string>& files = {})
{
    return porttest::convert(source, as(), files);
}

const porttest::Conversion cases[] = {
    // A name in column 1 is a label, whatever word it is; elsewhere only a
    // name with a colon is one (JZ PORT is a jump to the label PORT).
    {"IN\tDB\t'N',240Q\nTITLE\tDB\t1\n\tJZ\tIN", "IN_\tDB\t\"N\",240O\nTITLE_\tDB\t1\n\tJZ\tIN_"},
    {"\tJZ\tPORT\nPORT\tXRA\tA", "\tJZ\tPORT\nPORT\tXRA\tA"},
    {"Start:\n  next:\tmov\ta,b", "Start:\nnext:\tmov\ta,b"},
    {"my.lbl:\tnop\n\tjmp\tmy.lbl", "my_lbl:\tnop\n\tjmp\tmy_lbl"},
    // = is EQU, := SET, PORT an EQU; TRUE and FALSE are AS's own unless the
    // source defines them.
    {"CPM = FALSE\nN := 2\nN := N+1\nSREG\tport\t10h\n\tin\tSREG\n\tdb\tN,TRUE",
     "CPM EQU 0\nN SET 2\nN SET N+1\nSREG\tequ\t10h\n\tin\tSREG\n\tdb\tN,1"},
    {"TRUE\tequ\t5\n\tdb\tTRUE", "TRUE_\tequ\t5\n\tdb\tTRUE_"},
    {"\tcpu\t8080\n\tCPU\t8085\n\trim", ";\tcpu\t8080\n;\tCPU\t8085\n\trim"},
    // Numbers; strings in either quote with C escapes (\ddd is decimal).
    {"\tmvi\ta,17q\n\tani\t00101010b\n\tlxi\th,0FFFFh", "\tmvi\ta,17o\n\tani\t00101010b\n\tlxi\th,0FFFFh"},
    {"CR\tequ\t'\\r'\n\tcpi\t'\\e'\n\tdb\t\"OK\\r\\n\",0\n\tdb\t'\\'',\"\\x41\\101\\0\"",
     "CR_\tequ\t00DH\n\tcpi\t01BH\n\tdb\t04FH,04BH,00DH,00AH,0\n\tdb\t\"'\",041H,065H,000H"},
    {"\tdb\t'NOP',\"it's\"\n\tdw\t'AB'", "\tdb\t\"NOP\",\"it's\"\n\tdw\t04142H"},
    // In DW, a string in double quotes, or of more than two characters, is
    // a word for each character.
    {"\tdw\t\"AB\",'AB','ABC',$", "\tdw\t'A','B',04142H,'A','B','C',($-12)"},
    // "?" reserves without a value.
    {"save_a\tdb\t?\nsave_sp\tdw\t?\n\tdw\t?,?,?", "save_a\tds\t1\nsave_sp\tds\t2\n\tds\t6"},
    // Conditionals known while converting are settled.
    {"X\t=\t3\n\tif\tX=1\n\tdb\t1\n\telseif\tX=3\n\tdb\t3\n\telse\n\tdb\t9\n\tendif",
     "X\tEQU\t3\n;\tif\tX=1\n;\tdb\t1\n;\telseif\tX=3\n\tdb\t3\n;\telse\n;\tdb\t9\n;\tendif"},
    {"\tswitch\t2\n\tcase\t1,2\n\tdb\t12\n\telsecase\n\tdb\t99\n\tendcase",
     ";\tswitch\t2\n;\tcase\t1,2\n\tdb\t12\n;\telsecase\n;\tdb\t99\n;\tendcase"},
    {"\tswitch\t7\n\tcase\t1\n\tdb\t1\n\telsecase\n\tdb\t99\n\tendcase",
     ";\tswitch\t7\n;\tcase\t1\n;\tdb\t1\n;\telsecase\n\tdb\t99\n;\tendcase"},
    {"\tifndef\tSIZE\nSIZE\tequ\t10h\n\tendif\n\tifdef\tSIZE\n\tdb\tSIZE\n\tendif",
     ";\tifndef\tSIZE\nSIZE\tequ\t10h\n;\tendif\n;\tifdef\tSIZE\n\tdb\tSIZE\n;\tendif"},
    // Macros: named parameters with defaults and keywords, replaced as
    // words (between "_" too, in strings in upper case), & an operator.
    {"put\tmacro\treg,val=5\n\tmvi\treg,val\n\tendm\n\tput\ta\n\tput\tval=1,reg=c",
     ";put\tmacro\treg,val=5\n;\tmvi\treg,val\n;\tendm\n;\tput\ta\n\tmvi\ta,5\n;\tput\tval=1,reg=c\n\tmvi\tc,1"},
    {"cat\tmacro\tpart1,part2\n\tcall\tpart1_part2\n\tdb\t\"PART1\",'part1'\n\tendm\n\tcat\tmod,fn\nmod_fn:\tret",
     ";cat\tmacro\tpart1,part2\n;\tcall\tpart1_part2\n;\tdb\t\"PART1\",'part1'\n;\tendm\n;\tcat\tmod,fn\n"
     "\tcall\tmod_fn\n\tdb\t\"mod\",\"part1\"\nmod_fn:\tret"},
    // A macro named like an instruction is called in its place.
    {"inr\tmacro\tr\n\tdb\tr & 0fh\n\tendm\n\tinr\t12h", ";inr\tmacro\tr\n;\tdb\tr & 0fh\n;\tendm\n;\tinr\t12h\n\tdb\t12h&0fh"},
    // IFB and IFNB test every argument of their list.
    {"m\tmacro\ta,b\n\tifb\tb\n\tdb\ta\n\telse\n\tdb\ta,b\n\tendif\n\tifnb\ta,b\n\tnop\n\tendif\n\tendm\n"
     "\tm\t1\n\tm\t1,2",
     ";m\tmacro\ta,b\n;\tifb\tb\n;\tdb\ta\n;\telse\n;\tdb\ta,b\n;\tendif\n;\tifnb\ta,b\n;\tnop\n;\tendif\n;\tendm\n"
     ";\tm\t1\n\tdb\t1\n\tnop\n;\tm\t1,2\n\tdb\t1,2\n\tnop"},
    {"n\tmacro\ta,b\n\tdb\tARGCOUNT\n\tirp\tx,ALLARGS\n\tdb\tx\n\tendm\n\tendm\n\tn\t7",
     ";n\tmacro\ta,b\n;\tdb\tARGCOUNT\n;\tirp\tx,ALLARGS\n;\tdb\tx\n;\tendm\n;\tendm\n;\tn\t7\n\tdb\t2\n\tdb\t7"},
    // The labels of each expansion are its own; EQU and SET names are not.
    {"skip\tmacro\n\tjz\tover\nover:\nV\tset\tV+1\n\tendm\nV\tset\t0\n\tskip\n\tskip",
     ";skip\tmacro\n;\tjz\tover\n;over:\n;V\tset\tV+1\n;\tendm\nV\tset\t0\n;\tskip\n\tjz\tover_1\nover_1:\n"
     "V\tset\tV+1\n;\tskip\n\tjz\tover_2\nover_2:\nV\tset\tV+1"},
    // {GLOBALSYMBOLS} keeps them global.
    {"g\tmacro\t{GLOBALSYMBOLS},x\nhere:\tdb\tx\n\tendm\n\tg\t1\n\tirp\tv,{GLOBALSYMBOLS},2\nthere:\tdb\tv\n\tendm",
     ";g\tmacro\t{GLOBALSYMBOLS},x\n;here:\tdb\tx\n;\tendm\n;\tg\t1\nhere:\tdb\t1\n;\tirp\tv,{GLOBALSYMBOLS},2\n"
     ";there:\tdb\tv\n;\tendm\nthere:\tdb\t2"},
    // A SET of the spelling of such a label sets the global name, from the
    // label's value.
    {"m\tmacro\nv\tnop\nv\tset\tv+1\n\tendm\n\tm", ";m\tmacro\n;v\tnop\n;v\tset\tv+1\n;\tendm\n;\tm\nv_1\tnop\nv\tset\tv_1+1"},
    {"\trept\t2\nl:\tjnz\tl\n\tendm", ";\trept\t2\n;l:\tjnz\tl\n;\tendm\nl_1:\tjnz\tl_1\nl_2:\tjnz\tl_2"},
    {"\tirpc\tc,\"ab\"\n\tdb\t'C'\n\tendm", ";\tirpc\tc,\"ab\"\n;\tdb\t'C'\n;\tendm\n\tdb\t\"a\"\n\tdb\t\"b\""},
    {"cnt\tset\t1\n\twhile\tcnt<=2\n\tdb\tcnt\ncnt\tset\tcnt*2\n\tendm",
     "cnt\tset\t1\n;\twhile\tcnt<=2\n;\tdb\tcnt\n;cnt\tset\tcnt*2\n;\tendm\n\tdb\tcnt\ncnt\tset\tcnt*2\n\tdb\tcnt\n"
     "cnt\tset\tcnt*2"},
    // Z80SYNTAX: Zilog's mnemonics of the 8080's instructions; with ON a
    // word of both sets is Intel's where its operands fit (CP 12H is a call
    // on positive, JP with one operand a jump on positive), with EXCLUSIVE
    // Zilog's.
    {"\tz80syntax\ton\n\tld\ta,b\n\tjp\tnz,lbl\n\tcp\t12h\n\tcp\ta,12h\n\tjp\tlbl\n\tex\t(sp),hl\n"
     "\tz80syntax\texclusive\n\tjp\tlbl\n\tz80syntax\toff\nlbl:\tjp\tlbl",
     ";\tz80syntax\ton\n\tmov\ta,b\n\tjnz\tlbl\n\tcp\t12h\n\tcpi\t12h\n\tjp\tlbl\n\txthl\n;\tz80syntax\texclusive\n"
     "\tjmp\tlbl\n;\tz80syntax\toff\nlbl:\tjp\tlbl"},
    // PHASE: labels and $ take the address the code runs at.
    {"\tphase\t8000h\nhere:\tjmp\there\n\tdw\t$,$\n\tdephase\nnext:\tjmp\there",
     ";\tphase\t8000h\nPHASE1\tEQU\t(8000h)-$\nhere\tEQU\t($+PHASE1)\n\tjmp\there\n\tdw\t($+PHASE1),(($+PHASE1)-2)\n"
     ";\tdephase\nnext:\tjmp\there"},
};

TEST(PortAs, EachRuleConvertsItsSmallSource)
{
    porttest::expectConversions(cases, as());
}

TEST(PortAs, IncludeTakesTheNameWithOrWithoutQuotesAndTheExtensionInc)
{
    const std::map<std::string, std::string> files = {{"src/defs.inc", "K\tequ\t1\n"},
                                                      {"src/more.asm", "\tdb\tK\n"}};
    port::PortResult r = convert("\tinclude\tdefs\n\tinclude\t\"more.asm\"\n", files);
    EXPECT_TRUE(r.problems.empty()) << r.problems[0].reason;
    ASSERT_EQ(r.files.size(), 3u);
    EXPECT_EQ(r.files[1].text, "K\tequ\t1\n");
    EXPECT_EQ(body(r.files[0].text),
              split("\tinclude\tdefs.a85\t;include defs\n\tinclude\tmore.a85\t;include \"more.asm\""));
}

// The values: the low 16 bits of AS's value.
TEST(PortAs, ConvertedExpressionsKeepAsValue)
{
    const porttest::Value values[] = {
        // The bitwise operators bind tighter than + and *, shifts tighter
        // still; a leading sign takes the whole term after it.
        {"1+2&3", 3},     {"2*3|1", 6},        {"1<<2+1", 5},     {"3&1<<1", 2},    {"-1+3", 2},
        {"-2*3", 0xFFFA}, {"2*-3", 0xFFFA},    {"7#4", 3},        {"7 mod 4", 3},   {"17 shr 1", 8},
        {"6!3", 5},       {"~0&0ffh", 0xFF},   {"-1>>8", 0},      {"2=2", 1},       {"3<>3", 0},
        {"1<2=1", 1},     {"1&&2", 1},         {"0||0", 0},       {"~~5", 0},       {"2!!0", 1},
        {"'A'+1", 0x42},  {"\"AB\"", 0x4142},  {"'0'-'G'", 0xFFE9}, {"2^10", 1024}, {"0ABh><4", 0xAD},
        // Known values: where zavro's 16 bits would differ, the value is written.
        {"10000h/100h", 0x100}, {"0FFFFh+1>0FFFFh", 1}, {"-3/2", 0xFFFF}, {"(-1)>>8", 0xFFFF},
    };
    porttest::expectValues(values, as());
}

TEST(PortAs, WhereZavrosSixteenBitsWouldGiveAnotherValueTheLineIsRefused)
{
    // AS computes with wide signed values; a division, a shift right or a
    // comparison of an operand that may be negative or above 0FFFFH is
    // converted only where it cannot.  A label lies in 0..0FFFFH; an
    // earlier label less a later one may be negative, the later less the
    // earlier is a length.
    const porttest::Refusal refusals[] = {
        {"\tdw\t(A-B)>>8\nA:\tnop\nB:\tnop", "operator >> on a value that may lie outside 0 to 0FFFFH", 1},
        {"\tdw\t(A-B)/2\nA:\tnop\nB:\tnop", "operator / on a value that may lie outside", 1},
        {"\tdb\tA<B-1\nA:\tnop\nB:\tnop", "operator < on a value", 1},
        {"\tif\tA*10000h\n\tnop\n\tendif\nA:\tnop", "a condition whose value may be a multiple of 10000H", 1},
        {"\tdb\tA^2\nA:\tnop", "operator ^ has no zavro form", 1},
    };
    porttest::expectRefusals(refusals, as());
    // A label divided, a known value shifted, a label compared, lengths
    // divided: converted.
    for (const char* fine : {"\tdw\tA/2\nA:\tnop", "N\tequ\t-8\n\tdw\tN>>1&7\nA:\tnop", "\tdb\tA<B\nA:\tnop\nB:\tnop",
                             "A:\tnop\nB:\tnop\n\tdw\t(B-A)/2,($-A)>>1",
                             // A name that nothing defines: zavro says so.
                             "\tdw\tNOWHERE/2"}) {
        SCOPED_TRACE(fine);
        EXPECT_TRUE(convert(fine).problems.empty()) << convert(fine).problems[0].reason;
    }
}

TEST(PortAs, LaddersNotKnownWhileConvertingAssembleToTheSameBytes)
{
    // X and Y are defined after the conditionals that test them: zavro
    // chooses the branch, as AS does.
    const std::string ladder =
        "\tif\tX=1\n\tdb\t1\n\telseif\tX=2\n\tdb\t2\n\telseif\tX=3\n\tdb\t3\n\telse\n\tdb\t4\n\tendif\n"
        "\tswitch\tY\n\tcase\t1,2\n\tdb\t12\n\tcase\t3\n\tdb\t33\n\telsecase\n\tdb\t99\n\tendcase\n";
    const struct {
        int x, y;
        const char* bytes;
    } runs[] = {{1, 2, "01 0C"}, {2, 3, "02 21"}, {3, 1, "03 0C"}, {7, 7, "04 63"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.x);
        EXPECT_EQ(porttest::placed(
                      ladder + "X\tequ\t" + std::to_string(run.x) + "\nY\tequ\t" + std::to_string(run.y) + "\n", as()),
                  run.bytes);
    }
}

TEST(PortAs, PhaseMovesTheLabelsAndTheLocationButNotWhereTheBytesGo)
{
    // JMP there (8000H) at 0; there: the word of $ (8000H) at 3; inner
    // (9000H): its low byte at 5; after one DEPHASE the high byte of $
    // (8003H) at 6, after the second JMP 8000H at 7 and out at 0AH again.
    EXPECT_EQ(porttest::placed("\tjmp\tthere\n\tphase\t8000h\nthere:\tdw\t$\n\tphase\t9000h\ninner:\tdb\t$&0ffh\n"
                               "\tdephase\n\tdb\t$>>8\n\tdephase\n\tjmp\tthere\nout:\tdw\tout,inner",
                               as()),
              "C3 00 80 00 80 00 80 C3 00 80 0A 00 00 90");
}

TEST(PortAs, IfdefDefaultsAreSettledAndLaterDefinitionsRefused)
{
    // The common default: defined below only inside its own IFNDEF.
    port::PortResult r = convert("\tifndef\tBAUD\nBAUD\tequ\t96\n\tendif\n\tdb\tBAUD\n");
    EXPECT_TRUE(r.problems.empty());
    // Defined further down, elsewhere, or with code in the block: AS's
    // later passes would take the other branch.
    for (const char* later : {"\tifdef\tX\n\tnop\n\tendif\nX\tequ\t1\n", "\tifndef\tX\nX\tequ\t1\n\tnop\n\tendif\n",
                              "\tifndef\tX\nX\tequ\t1\n\tendif\nX\tequ\t2\n"}) {
        SCOPED_TRACE(later);
        r = convert(later);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].line, 1);
        EXPECT_NE(r.problems[0].reason.find("defined further down"), std::string::npos) << r.problems[0].reason;
        EXPECT_EQ(body(r.files[0].text)[0].rfind(port::refusedMarker, 0), 0u);
    }
}

TEST(PortAs, WhatCannotBeConvertedIsReported)
{
    const porttest::Refusal refusals[] = {
        {"\tcpu\tz80", "selects another processor", 1},
        {"\trelaxed\ton", "changes how numbers are read", 1},
        {"\tdb\t1,?", "? among values", 1},
        {"\tif\t1\n\telse\n\telseif\t1\n\tendif", "after ELSE", 3},
        {"\tcase\t1", "without SWITCH", 1},
        {"\tdephase", "without PHASE", 1},
        {"\tphase\t100h\n\tinclude\tx.inc\n\tdephase", "between PHASE and DEPHASE", 2},
        {"\tif\tU\n\tphase\t100h\n\tendif\nU\tequ\t1", "not known while converting", 2},
        {"\twhile\tU\n\tnop\n\tendm\nU\tequ\t1", "condition is not known", 1},
        {"\tifused\tX", "passes or symbol table", 1},
        {"\tz80syntax\ton\n\tdjnz\tX", "no 8080 instruction", 2},
        {"\tz80syntax\tmaybe", "OFF, ON, EXCLUSIVE", 1},
        {"\tz80syntax\ton\n\tld\ta,im", "operand im, which is not converted", 2},
    };
    porttest::expectRefusals(refusals, as());
}

TEST(PortAs, TheDialectIsGuessedFromItsDirectives)
{
    std::string why;
    EXPECT_EQ(port::detectDialect("CPM = FALSE\n\tcpu\t8080\n", porttest::zavro(), &why).name, "as");
    EXPECT_EQ(port::detectDialect("\tswitch\tX\n\telsecase\n\tendcase\n", porttest::zavro(), &why).name, "as");
    EXPECT_FALSE(why.empty());
}

}  // namespace
