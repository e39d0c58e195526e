// The rules a description can give that no dialect of the three oldest
// uses: radix marks before the digits, backslash escapes, positional macro
// parameters and a macro named after its directive, operator tables of
// another shape, a true of 1.  Each is tried with a description made for
// the test, so that the stages are shown to read the field.
#include <gtest/gtest.h>

#include "port/dialects/intel_family.h"
#include "port/syntax/range.h"
#include "port/syntax/tokens.h"
#include "port_harness.h"

namespace {

using porttest::body;
using porttest::split;

port::Dialect described()
{
    port::Dialect d = port::intelFamily();
    d.name = "test";
    return d;
}

void expectConversion(const port::Dialect& d, const std::string& source, const std::string& expected)
{
    SCOPED_TRACE(source);
    port::PortResult r = porttest::convert(source, d);
    EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].reason);
    ASSERT_FALSE(r.files.empty());
    EXPECT_EQ(body(r.files[0].text), split(expected));
}

TEST(PortMachinery, RadixMarksBeforeTheDigits)
{
    port::Dialect d = described();
    d.prefixes = {{"0X", 16}, {"$", 16}, {"%", 2}};
    // A mark zavro does not read becomes a hexadecimal number; "$" alone
    // stays the location.
    expectConversion(d, "\tMVI\tA,0x1F\n\tLXI\tH,$FF+$\n\tDB\t%101", "\tMVI\tA,01FH\n\tLXI\tH,0FFH+$\n\tDB\t05H");
    const porttest::Values v = porttest::values("0x10+$10", d);
    EXPECT_EQ(v.source, 0x20);
    EXPECT_EQ(v.zavro, 0x20) << v.converted;
}

TEST(PortMachinery, BackslashEscapesInStrings)
{
    port::Dialect d = described();
    d.quotes = "'\"";
    d.escapes = {{'r', '\r'}, {'n', '\n'}, {'e', 0x1B}, {'0', 0}};
    expectConversion(d, "CR\tEQU\t'\\r'\n\tDB\t\"a\\\"b\\n\",0\n\tCPI\t'\\''",
                     "CR_\tEQU\t00DH\n\tDB\t061H,022H,062H,00AH,0\n\tCPI\t'\\''");
}

TEST(PortMachinery, PositionalParametersOfAMacroNamedAfterItsDirective)
{
    port::Dialect d = described();
    d.directives.push_back({".MACRO", port::Meaning::Macro});
    d.directives.push_back({".ENDM", port::Meaning::EndMacro});
    d.macroNameAfterDirective = true;
    d.positionalParameter = "%%";
    expectConversion(d, "\t.MACRO\tITEM\n\tDB\t%%1+1,%%2\n\t.ENDM\n\tITEM\t5,LIST\nLIST\tEQU\t2",
                     ";\t.MACRO\tITEM\n;\tDB\t%%1+1,%%2\n;\t.ENDM\n;\tITEM\t5,LIST\n\tDB\t5+1,LIST_\nLIST_\tEQU\t2");
}

TEST(PortMachinery, OperatorTablesOfOtherShapes)
{
    // One level read from the left, with HIGH applying to all that follows
    // it on a level of its own; comparisons whose true is 1.
    port::Dialect d = described();
    d.levels = {{{}, {{"HIGH", port::Op::High}}},
                {{{"+", port::Op::Add}, {"*", port::Op::Mul}, {"=", port::Op::Eq}}, {}}};
    d.trueValue = 1;
    struct Case {
        const char* expression;
        uint16_t value;
    };
    const Case cases[] = {{"2+3*4", 20}, {"HIGH 1FFH+1", 2}, {"2+2=4", 1}, {"(2=2)*5", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        const porttest::Values v = porttest::values(c.expression, d);
        EXPECT_EQ(v.source, c.value);
        ASSERT_EQ(v.problem, "");
        EXPECT_EQ(v.zavro, c.value) << v.converted;
    }
}

TEST(PortMachinery, TheWidthOfTheValuesCutsEveryResultAndBoundsTheRanges)
{
    struct Case {
        port::ValueWidth width;
        const char* expression;
        int64_t value;
    };
    const Case cases[] = {
        {{16, false}, "0-1", 0xFFFF},          {{32, true}, "0-1", -1},
        {{32, false}, "0-1", 0xFFFFFFFF},      {{64, true}, "0-1", -1},
        {{32, true}, "7FFFFFFFH+1", INT32_MIN}, {{64, true}, "7FFFFFFFH+1", 0x80000000},
        {{32, true}, "(0-1) SHR 28", 0xF},     {{64, true}, "(0-1) SHR 60", 0xF},
        {{16, false}, "(0-1) SHR 12", 0xF},    {{32, true}, "0FFFFFFFFH EQ 0-1", 0xFFFF},
    };
    port::Dialect d = described();
    const auto none = [](const std::string&) -> std::optional<int64_t> { return std::nullopt; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        d.values = c.width;
        const auto pr = port::parseExpression(port::tokenize(c.expression, d), 0, d);
        ASSERT_TRUE(pr.error.empty()) << pr.error;
        EXPECT_EQ(port::evaluateValue(*pr.expr, none, d), c.value);
    }
    // A range that the integers cannot hold is no range: the value may
    // have wrapped.  And a later address less an earlier one is a length.
    const auto labels = [](const std::string& name) { return port::addressRange(name == "A" ? 0 : 1); };
    const auto range = [&](const char* expression, port::ValueWidth width) {
        d.values = width;
        const auto pr = port::parseExpression(port::tokenize(expression, d), 0, d);
        return port::rangeOf(*pr.expr, labels, d);
    };
    EXPECT_TRUE(range("B*10000H", {64, true}).within(0, 0xFFFF0000));
    EXPECT_FALSE(range("B*10000H", {32, true}).bounded);
    EXPECT_TRUE(range("B-A", {32, true}).within(0, 0xFFFF));
    EXPECT_FALSE(range("A-B", {32, true}).within(0, 0xFFFF));
    EXPECT_TRUE(range("$-A", {64, true}).within(0, 0xFFFF));
}

}  // namespace
