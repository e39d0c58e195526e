// Fuzz target: the input is a source program (and up to two include files)
// for a whole run of the assembler in memory.
//
// Layout of an input: three option bytes, then the text of prog.a85; the
// text is cut at each line "%%" into prog.a85, a.inc and b.inc, so that
// "INCLUDE a.inc" and "INCLUDE b.inc" find files.  Shorter inputs are all
// source and use no options.
//
// Option byte 0: bits 0-1 object format (none, -b, -m, -i), bit 2 -c,
// bit 3 -d, bit 4 -s, bit 5 -n, bit 6 -p, bit 7 -a.
// Option byte 1: bit 0 -l, bit 1 -o, bit 2 -v, bit 3 -f, bits 4-5 none,
// -w<n>, -W<n> or -I, bits 6-7 none, -0<n>, or the ZAVRO value "-s -n".
// Option byte 2: <n>, a byte count for -w and -W (n mod 20), and for -0 the
// high byte of the load offset.
//
// With the default object format the program is assembled twice more, with
// -m and with -b, and the three object files must agree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_run.h"

namespace {

std::vector<std::string> optionArguments(const uint8_t* o, std::string& environment, bool& useEnvironment)
{
    std::vector<std::string> args{"prog"};
    static const char* const formats[] = {nullptr, "-b", "-m", "-i"};
    if (formats[o[0] & 3] != nullptr)
        args.emplace_back(formats[o[0] & 3]);
    static const char* const flags0[] = {"-c", "-d", "-s", "-n", "-p", "-a"};
    for (int bit = 2; bit < 8; ++bit)
        if ((o[0] >> bit) & 1)
            args.emplace_back(flags0[bit - 2]);
    static const char* const flags1[] = {"-l", "-o", "-v", "-f"};
    for (int bit = 0; bit < 4; ++bit)
        if ((o[1] >> bit) & 1)
            args.emplace_back(flags1[bit]);
    switch ((o[1] >> 4) & 3) {
    case 1:
        args.push_back("-w" + std::to_string(o[2] % 20));
        break;
    case 2:
        args.push_back("-W" + std::to_string(o[2] % 20));
        break;
    case 3:
        args.emplace_back("-I");
        break;
    default:
        break;
    }
    switch ((o[1] >> 6) & 3) {
    case 1:
    case 3: {
        char text[16];
        std::snprintf(text, sizeof text, "-0%02X00H", o[2]);
        args.emplace_back(text);
        break;
    }
    case 2:
        environment = "-s -n";
        useEnvironment = true;
        break;
    default:
        break;
    }
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string environment;
    bool useEnvironment = false;
    std::vector<std::string> args{"prog"};
    const bool defaultFormat = size < 3 || (data[0] & 3) == 0;
    if (size >= 3) {
        args = optionArguments(data, environment, useEnvironment);
        data += 3;
        size -= 3;
    }
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> parts = fuzz::split(text, "\n%%\n", 3);

    auto files = [&](fuzz::FuzzFileSystem& fs) {
        fs.files["8085.defs"] = std::string(fuzz::definitionFileText());
        fs.files["prog.a85"] = std::string(parts[0]);
        if (parts.size() > 1)
            fs.files["a.inc"] = std::string(parts[1]);
        if (parts.size() > 2)
            fs.files["b.inc"] = std::string(parts[2]);
    };
    const char* env = useEnvironment ? environment.c_str() : nullptr;
    fuzz::FuzzFileSystem fs;
    files(fs);
    const fuzz::RunOutput first = fuzz::assemble(fs, args, env);

    // With the default object format, assemble the same program as a binary
    // image and as S-records too, and compare the three object files.  Runs
    // that flood the console (a megabyte of messages) are not repeated.
    if (defaultFormat && first.outSize < (1u << 20)) {
        bool cut = fs.truncated["prog.hex"];
        std::string objects[3];
        objects[0] = fs.files["prog.hex"];
        const char* const formats[] = {"-m", "-b"};
        for (int i = 0; i < 2; ++i) {
            fuzz::FuzzFileSystem other;
            files(other);
            std::vector<std::string> otherArgs = args;
            otherArgs.emplace_back(formats[i]);
            fuzz::assemble(other, otherArgs, env);
            const char* name = i == 0 ? "prog.mot" : "prog.bin";
            objects[i + 1] = other.files[name];
            cut = cut || other.truncated[name];
        }
        if (!cut)
            fuzz::checkObjectFormatsAgree(objects[0], objects[1], objects[2]);
    }
    return 0;
}
