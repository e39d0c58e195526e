#include "harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "expr/evaluator.h"

namespace test {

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

Capture::Capture() : file_(open_memstream(&data_, &size_)) {}

Capture::~Capture()
{
    std::fclose(file_);
    std::free(data_);
}

std::string Capture::text()
{
    std::fflush(file_);
    return std::string(data_, size_);
}

Fixture::Fixture()
{
    fs.files["8085.defs"] = definitionFileText();
    as_ = std::make_unique<Assembler>(fs, out_.file(), err_.file(), stdin);
    as_->enterPredefinedNames("8085.defs");
    as_->st.listFile = &as_->console;
    as_->st.pass = 1;
}

void Fixture::setLine(const std::string& text)
{
    line_ = text;
    as_->scanner.setLine(line_.c_str());
    as_->scanner.clearPushBack();
}

uint16_t Fixture::eval(const std::string& text)
{
    setLine(text);
    return evaluate(*as_, lineCharSource);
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
        Capture out;
        Capture err;
        FILE* in = std::fopen("/dev/null", "rb");
        {
            Assembler as(fs, out.file(), err.file(), in);
            r.exitCode = as.run(arguments, environment, "8085.defs");
        }
        std::fclose(in);
        r.out = out.text();
        r.err = err.text();
    }
    r.files = fs.files;
    return r;
}

}  // namespace test
