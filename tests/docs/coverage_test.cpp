// The manual names everything the program knows: every directive and
// operator of a fresh assembler's symbol table (Intel mode included), every
// option letter that the option parser accepts, and every message text of
// the message catalogue; and for zavro-run every option (in its man page
// too), every message and every BDOS function's name.  A name or message
// added to a program without a word in docs/manual.md or docs/manual/*.md
// fails here.
//
// Message texts must appear in the manual in their own form, placeholders
// such as %s and %04x included (the manual's message chapter lists them so);
// a text of several lines must have each of its lines there.  Texts that
// are pure formats, with no letter outside their conversions ("%s\n",
// "_%02d", "{%s}\n"), are not messages and are passed over.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "driver/language_facts.h"
#include "driver/run.h"
#include "support/FileSystem.h"
#include "support/messages.h"
#include "run/messages.h"
#include "run/options.h"
#include "sim/Cpm.h"

namespace {

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// All chapters of the manual as one text; "\|" (a bar inside a table cell)
// counts as "|".
const std::string& manualText()
{
    static const std::string text = [] {
        std::vector<std::filesystem::path> files{std::filesystem::path(ZAVRO_DOCS_DIR) / "manual.md"};
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(ZAVRO_DOCS_DIR) / "manual"))
            if (e.path().extension() == ".md")
                files.push_back(e.path());
        std::string all;
        for (const auto& f : files) {
            all += fileText(f);
            all += '\n';
        }
        std::string out;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == '\\' && i + 1 < all.size() && all[i + 1] == '|')
                continue;
            out += all[i];
        }
        return out;
    }();
    return text;
}

bool documentedAsCode(const std::string& word)
{
    return manualText().find("`" + word + "`") != std::string::npos;
}

const std::string& definitionFileText()
{
    static const std::string text = fileText(ZAVRO_DEFS_FILE);
    return text;
}

// The directives or operators of the language (Intel mode included), each
// once in upper case: a lower-case twin names the same directive.
std::set<std::string> namesOfType(uint8_t type)
{
    MemoryFileSystem fs;
    fs.files["8085.defs"] = definitionFileText();
    const zavro::LanguageFacts facts = zavro::languageFacts(fs, "8085.defs");
    EXPECT_TRUE(facts.loaded);
    std::set<std::string> names;
    for (const zavro::NameFact& f : facts.names) {
        if (f.type != type)
            continue;
        std::string upper(f.name);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.insert(upper);
    }
    return names;
}

std::string missingList(const std::vector<std::string>& missing)
{
    std::string s;
    for (const std::string& m : missing)
        s += "\n  " + m;
    return s;
}

TEST(ManualCoverage, EveryDirectiveAndOperatorIsNamed)
{
    for (uint8_t type : {uint8_t{PSUDOOP}, uint8_t{OPERATOR}}) {
        std::set<std::string> names = namesOfType(type);
        EXPECT_GT(names.size(), 10u);
        std::vector<std::string> missing;
        for (const std::string& n : names)
            if (!documentedAsCode(n))
                missing.push_back(n);
        EXPECT_TRUE(missing.empty()) << (type == PSUDOOP ? "directives" : "operators")
                                     << " not named in the manual as `NAME`:" << missingList(missing);
    }
}

// The option letters are those that the option parser does not answer with
// "Unknown flag"; "-", "/" and the blank separate options.
TEST(ManualCoverage, EveryOptionLetterIsNamed)
{
    std::vector<std::string> missing;
    int accepted = 0;
    for (int c = 0x21; c < 0x7F; ++c) {
        if (c == '-' || c == '/')
            continue;
        // A run with the letter alone: -? and its twins print the usage
        // text, the others end at the missing source file.
        zavro::RunInput input;
        input.arguments = {std::string("-") + static_cast<char>(c)};
        input.files["8085.defs"] = definitionFileText();
        if (!zavro::assemble(input).errors.empty())
            continue;
        ++accepted;
        std::string option = std::string("-") + static_cast<char>(c);
        if (!documentedAsCode(option) && !documentedAsCode(option + "N"))
            missing.push_back(option);
    }
    EXPECT_GE(accepted, 20);
    EXPECT_TRUE(missing.empty()) << "options not named in the manual as `-x`:" << missingList(missing);
}

// Whether a text has a letter outside its printf conversions.
bool hasWords(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            ++i;
            while (i < text.size() && !std::isalpha(static_cast<unsigned char>(text[i])))
                ++i;
            if (i < text.size() && text[i] == 'l')
                ++i;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(text[i])))
            return true;
    }
    return false;
}

// The lines of a catalogue's texts that the manual lacks; `checked`
// counts the lines looked for.
template <typename Catalogue>
std::vector<std::string> missingMessageLines(const Catalogue& catalogue, size_t& checked)
{
    std::vector<std::string> missing;
    for (const auto& e : catalogue) {
        if (!hasWords(e.text))
            continue;
        std::istringstream lines{std::string(e.text)};
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            while (!line.empty() && line.front() == ' ')
                line.erase(0, 1);
            if (line.empty())
                continue;
            ++checked;
            if (manualText().find(line) == std::string::npos)
                missing.push_back(std::string(e.name) + ": " + line);
        }
    }
    return missing;
}

TEST(ManualCoverage, EveryMessageTextAppears)
{
    size_t checked = 0;
    const std::vector<std::string> missing = missingMessageLines(messageCatalogue(), checked);
    EXPECT_GT(checked, 60u);
    EXPECT_TRUE(missing.empty()) << "message texts missing from the manual:" << missingList(missing);
}

TEST(ManualCoverage, EveryTextOfZavroRunAppears)
{
    size_t checked = 0;
    const std::vector<std::string> missing = missingMessageLines(zrun::runMessageCatalogue(), checked);
    EXPECT_GT(checked, 60u);
    EXPECT_TRUE(missing.empty()) << "zavro-run's texts missing from the manual:" << missingList(missing);

    std::vector<std::string> names;
    for (unsigned function = 0; function < 64; ++function)
        if (const char* name = sim::bdosFunctionName(function))
            if (manualText().find(name) == std::string::npos)
                names.push_back(name);
    EXPECT_TRUE(names.empty()) << "BDOS functions not named in the manual:" << missingList(names);
}

TEST(ManualCoverage, EveryOptionOfZavroRunIsNamed)
{
    const std::string page = fileText(std::filesystem::path(ZAVRO_DOCS_DIR) / "zavro-run.1");
    // The man page writes a hyphen as \-.
    std::string manPage;
    for (size_t i = 0; i < page.size(); ++i)
        if (page.compare(i, 2, "\\-") != 0)
            manPage += page[i];
    std::vector<std::string> missing;
    for (const zrun::OptionName& option : zrun::runOptionNames()) {
        const std::string name(option.name);
        if (!documentedAsCode(name) && manualText().find("`" + name + " ") == std::string::npos)
            missing.push_back(name + " (manual)");
        if (manPage.find(name) == std::string::npos)
            missing.push_back(name + " (man page)");
    }
    EXPECT_GT(zrun::runOptionNames().size(), 10u);
    EXPECT_TRUE(missing.empty()) << "zavro-run options not named:" << missingList(missing);
}

}  // namespace
