#include "harness.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "expr/evaluator.h"

namespace test {

std::string errorLine(const std::string& message, unsigned line)
{
    char number[16];
    std::snprintf(number, sizeof number, "%04u", line);
    return "** ERROR Line " + std::string(number) + " " + message + "\n";
}

const std::string& definitionFileText()
{
    static const std::string text = [] {
        std::ifstream in(ZAVRO_DEFS_FILE, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }();
    return text;
}

Fixture::Fixture()
{
    fs.files["8085.defs"] = definitionFileText();
    run_ = std::make_unique<memrun::Run>(fs, SIZE_MAX, stdin);
    Assembler& a = run_->assembler();
    a.enterPredefinedNames("8085.defs");
    a.st.listFile = &a.console;
    a.st.pass = 1;
}

void Fixture::setLine(const std::string& text)
{
    line_ = text;
    as().scanner.setLine(line_.c_str());
    as().scanner.clearPushBack();
}

uint16_t Fixture::eval(const std::string& text)
{
    setLine(text);
    return evaluate(as(), lineCharSource);
}

RunResult run(std::map<std::string, std::string> files, const std::vector<std::string>& arguments,
              const char* environment)
{
    MemoryFileSystem fs;
    fs.files = std::move(files);
    if (fs.files.find("8085.defs") == fs.files.end())
        fs.files["8085.defs"] = definitionFileText();
    RunResult r;
    {
        memrun::Run run(fs);
        r.exitCode = run.run(arguments, environment);
        r.out = run.out().data;
        r.err = run.err().data;
    }
    r.files = fs.files;
    return r;
}

}  // namespace test
