#include "fuzz_run.h"

#include <cstdio>
#include <cstdlib>

#include "driver/Assembler.h"

namespace fuzz {

namespace {

// Captures what a stream receives, in memory.
class MemoryStream {
public:
    MemoryStream() : file_(open_memstream(&data_, &size_)) {}
    ~MemoryStream()
    {
        if (file_ != nullptr)
            std::fclose(file_);
        std::free(data_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    FILE* file() const { return file_; }
    std::string text()
    {
        std::fflush(file_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

[[noreturn]] void fail(const std::string& file, const std::string& what, std::string_view line)
{
    std::fprintf(stderr, "zavro fuzz check failed: %s: %s\n  line: \"%.*s\"\n", file.c_str(), what.c_str(),
                 static_cast<int>(line.size() > 200 ? 200 : line.size()), line.data());
    std::abort();
}

bool endsWith(const std::string& s, std::string_view suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of a run of hexadecimal digit pairs, or false when a digit is
// not hexadecimal or the count is odd.
bool hexBytes(std::string_view digits, std::vector<unsigned>& bytes)
{
    if (digits.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = hexValue(digits[i]);
        int lo = hexValue(digits[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<unsigned>(hi * 16 + lo));
    }
    return true;
}

// Every LF is preceded by CR; returns the lines without their CR LF (a
// last line without a line end is returned too).
std::vector<std::string_view> crlfLines(const std::string& name, const std::string& text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n')
            continue;
        std::string_view line(text.data() + start, i - start);
        if (line.empty() || line.back() != '\r')
            fail(name, "line feed without carriage return", line);
        line.remove_suffix(1);
        lines.push_back(line);
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.data() + start, text.size() - start);
    return lines;
}

void checkIntelHex(const std::string& name, const std::string& text)
{
    std::vector<unsigned> bytes;
    for (std::string_view line : crlfLines(name, text)) {
        if (line.empty() || line[0] != ':')
            continue;  // the debug symbol block
        if (!hexBytes(line.substr(1), bytes) || bytes.size() < 5)
            fail(name, "malformed Intel HEX record", line);
        if (bytes[0] + 5 != bytes.size())
            fail(name, "Intel HEX record length does not match its data", line);
        unsigned sum = 0;
        for (unsigned b : bytes)
            sum += b;
        if ((sum & 0xFF) != 0)
            fail(name, "Intel HEX checksum wrong", line);
        if (bytes[3] != 0 && bytes[3] != 1)
            fail(name, "Intel HEX record type neither data nor end", line);
    }
}

void checkSRecords(const std::string& name, const std::string& text)
{
    std::vector<unsigned> bytes;
    for (std::string_view line : crlfLines(name, text)) {
        if (line.empty() || line[0] != 'S')
            continue;  // the debug symbol block
        if (line.size() < 2 || (line[1] != '1' && line[1] != '9'))
            fail(name, "S-record of unexpected type", line);
        if (!hexBytes(line.substr(2), bytes) || bytes.size() < 4)
            fail(name, "malformed S-record", line);
        if (bytes[0] + 1 != bytes.size())
            fail(name, "S-record length does not match its data", line);
        unsigned sum = 0;
        for (unsigned b : bytes)
            sum += b;
        if ((sum & 0xFF) != 0xFF)
            fail(name, "S-record checksum wrong", line);
        if (line[1] == '1' && bytes[0] > 26 + 3)
            fail(name, "S-record longer than 26 data bytes", line);
    }
}

// Shows a run on standard error (ZAVRO_FUZZ_VERBOSE set): for looking at
// what an input does.
void dump(const MemoryFileSystem& fs, const std::vector<std::string>& arguments, const char* environment,
          const RunOutput& r)
{
    std::fprintf(stderr, "=== arguments:");
    for (const std::string& a : arguments)
        std::fprintf(stderr, " [%s]", a.c_str());
    std::fprintf(stderr, "\n=== ZAVRO: %s\n=== exit code %d\n=== stdout:\n%s\n=== stderr:\n%s\n",
                 environment != nullptr ? environment : "(unset)", r.exitCode, r.out.c_str(), r.err.c_str());
    for (const auto& [name, text] : fs.files) {
        if (name == "8085.defs")
            continue;
        std::fprintf(stderr, "=== file %s (%zu bytes):\n", name.c_str(), text.size());
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fprintf(stderr, "\n");
    }
}

}  // namespace

std::vector<std::string_view> split(std::string_view data, std::string_view separator, size_t maxParts)
{
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        size_t at = data.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(data.substr(0, at));
        data.remove_prefix(at + separator.size());
    }
    parts.push_back(data);
    return parts;
}

RunOutput assemble(MemoryFileSystem& fs, const std::vector<std::string>& arguments, const char* environment)
{
    RunOutput r;
    MemoryStream out;
    MemoryStream err;
    FILE* in = std::fopen("/dev/null", "rb");
    if (out.file() == nullptr || err.file() == nullptr || in == nullptr)
        std::abort();
    {
        Assembler as(fs, out.file(), err.file(), in);
        r.exitCode = as.run(arguments, environment, "8085.defs");
    }
    std::fclose(in);
    r.out = out.text();
    r.err = err.text();
    if (std::getenv("ZAVRO_FUZZ_VERBOSE") != nullptr)
        dump(fs, arguments, environment, r);
    checkRun(fs, r);
    return r;
}

void checkRun(const MemoryFileSystem& fs, const RunOutput& run)
{
    if (run.exitCode != 0 && run.exitCode != 1 && run.exitCode != 4) {
        std::fprintf(stderr, "zavro fuzz check failed: exit code %d\n", run.exitCode);
        std::abort();
    }
    for (const auto& [name, text] : fs.files) {
        if (endsWith(name, ".lst"))
            crlfLines(name, text);
        else if (endsWith(name, ".hex"))
            checkIntelHex(name, text);
        else if (endsWith(name, ".mot"))
            checkSRecords(name, text);
    }
}

}  // namespace fuzz
