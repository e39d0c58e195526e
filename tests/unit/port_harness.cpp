#include "port_harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "harness.h"
#include "port/dialects/registry.h"
#include "port/syntax/expression.h"
#include "port/zavro/language.h"

namespace porttest {

const port::Dialect& dialect(const std::string& name)
{
    const port::Dialect* d = port::findDialect(name);
    if (d == nullptr)
        throw std::runtime_error("no dialect " + name);
    return *d;
}

const port::ZavroLanguage& zavro()
{
    static port::ZavroLanguage language(test::definitionFileText());
    return language;
}

port::PortResult convert(const std::string& source, const port::Dialect& d,
                         const std::map<std::string, std::string>& files)
{
    return port::portSource(
        "src/in.asm", source, "out.a85", &d,
        [&files](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end())
                return std::nullopt;
            return it->second;
        },
        zavro(),
        [&files](const std::string& folder) -> std::optional<std::vector<std::string>> {
            std::vector<std::string> names;
            for (const auto& [path, text] : files)
                if (path.compare(0, folder.size(), folder) == 0 && path.find('/', folder.size()) == std::string::npos)
                    names.push_back(path.substr(folder.size()));
            return names;
        });
}

std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<std::string> body(const std::string& text)
{
    std::vector<std::string> lines;
    for (const std::string& line : split(text))
        if (line.rfind("; Converted by zavro-port", 0) != 0 && line.rfind("; renamed: ", 0) != 0)
            lines.push_back(line);
    return lines;
}

Values values(const std::string& expression, const port::Dialect& d)
{
    Values v;
    const auto tokens = port::tokenize(expression, d);
    if (const auto e = port::parseWhole(tokens, d, {}, nullptr))
        v.source = port::evaluate(*e, [](const std::string&) { return std::nullopt; }, d);
    // "X EQU expr" in the dialect's spelling of EQU; zavro's in the output.
    std::string equ = "EQU";
    for (const port::DirectiveSpelling& s : d.directives)
        if (s.meaning == port::Meaning::Equ) {
            equ = s.word;
            break;
        }
    const std::string prefix = "X\tEQU\t";
    port::PortResult r = convert("X\t" + equ + "\t" + expression, d);
    if (!r.problems.empty()) {
        v.problem = r.problems[0].reason;
        return v;
    }
    const std::vector<std::string> lines = body(r.files[0].text);
    if (lines.size() != 1 || lines[0].rfind(prefix, 0) != 0) {
        v.problem = "converted into: " + r.files[0].text;
        return v;
    }
    v.converted = lines[0].substr(prefix.size());
    test::Fixture fx;
    v.zavro = fx.eval(v.converted);
    v.zavroReports = fx.errors() + fx.console();
    return v;
}

std::string Assembly::hex() const
{
    std::string text;
    for (const auto& [address, byte] : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%s%02X", text.empty() ? "" : " ", byte);
        text += buf;
    }
    return text;
}

Assembly assembled(const port::PortResult& r)
{
    std::map<std::string, std::string> files;
    for (const port::OutputFile& f : r.files)
        files[f.name] = f.text;
    const std::string main = r.files.at(0).name;
    const std::string stem = main.substr(0, main.rfind('.'));
    const test::RunResult run = test::run(files, {stem});
    Assembly a;
    a.exitCode = run.exitCode;
    a.reports = run.err + run.out;
    auto hex = run.files.find(stem + ".hex");
    if (hex == run.files.end())
        return a;
    // Intel HEX data records: count, address, type, data.
    std::istringstream in(hex->second);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != ':')
            continue;
        auto byteAt = [&line](size_t k) { return static_cast<unsigned>(std::stoul(line.substr(1 + 2 * k, 2), nullptr, 16)); };
        if (byteAt(3) != 0)
            continue;
        const unsigned count = byteAt(0), address = byteAt(1) << 8 | byteAt(2);
        for (unsigned k = 0; k < count; ++k)
            a.bytes[static_cast<uint16_t>(address + k)] = static_cast<uint8_t>(byteAt(4 + k));
    }
    return a;
}

std::string placed(const std::string& source, const port::Dialect& d,
                   const std::map<std::string, std::string>& files)
{
    const port::PortResult r = convert(source, d, files);
    EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].reason);
    const Assembly a = assembled(r);
    EXPECT_EQ(a.exitCode, 0) << a.reports << r.files.at(0).text;
    return a.hex();
}

void expectConversions(std::span<const Conversion> cases, const port::Dialect& d)
{
    for (const Conversion& c : cases) {
        SCOPED_TRACE(c.source);
        port::PortResult r = convert(c.source, d);
        EXPECT_TRUE(r.problems.empty()) << (r.problems.empty() ? "" : r.problems[0].reason);
        ASSERT_FALSE(r.files.empty());
        EXPECT_EQ(body(r.files[0].text), split(c.expected));
    }
}

void expectValues(std::span<const Value> cases, const port::Dialect& d)
{
    for (const Value& c : cases) {
        SCOPED_TRACE(c.expression);
        const Values v = values(c.expression, d);
        EXPECT_EQ(v.source, c.value);
        ASSERT_EQ(v.problem, "");
        EXPECT_EQ(v.zavro, c.value) << v.converted;
        EXPECT_EQ(v.zavroReports, "");
    }
}

void expectRefusals(std::span<const Refusal> cases, const port::Dialect& d)
{
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.source);
        port::PortResult r = convert(c.source, d);
        ASSERT_FALSE(r.problems.empty());
        EXPECT_NE(r.problems[0].reason.find(c.reason), std::string::npos) << r.problems[0].reason;
        if (c.line != 0) {
            EXPECT_EQ(r.problems[0].line, c.line);
        }
        ASSERT_FALSE(r.files.empty());
        EXPECT_NE(r.files[0].text.find(port::refusedMarker), std::string::npos);
    }
}

}  // namespace porttest
