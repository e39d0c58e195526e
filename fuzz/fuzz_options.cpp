// Fuzz target: the input is the command line.  It is cut at each NUL or
// line feed into arguments; an argument that begins with "ZAVRO=" is not
// passed on but gives the value of the ZAVRO variable (the last one wins).
// The source is a small fixed program, present under several names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_run.h"

namespace {

constexpr size_t MAX_ARGUMENTS = 64;

const char* const kSource =
    "; small program for the option fuzzer\n"
    "        TITLE   options\n"
    "COUNT   EQU     3\n"
    "        ORG     100H\n"
    "START:  LXI     SP,0FFFFH\n"
    "        MVI     B,COUNT\n"
    "LOOP:   MOV     A,B\n"
    "        OUT     10H\n"
    "        DCR     B\n"
    "        JNZ     LOOP\n"
    "        INCLUDE inc.inc\n"
    "        CALL    SUBR\n"
    "        HLT\n"
    "MSG:    DB      \"Hi\\n\",0,COUNT*2\n"
    "TAB:    DW      START,LOOP,MSG\n"
    "        DS      4\n"
    "UNDEFD  DB      NOWHERE\n"
    "        END\n";

const char* const kInclude =
    "SUBR:   PUSH    PSW\n"
    "        POP     PSW\n"
    "        RET\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    std::string environment;
    bool useEnvironment = false;
    std::string current;
    auto finish = [&] {
        if (current.rfind("ZAVRO=", 0) == 0) {
            environment = current.substr(6);
            useEnvironment = true;
        } else if (args.size() < MAX_ARGUMENTS) {
            args.push_back(current);
        }
        current.clear();
    };
    for (size_t i = 0; i < size; ++i) {
        char c = static_cast<char>(data[i]);
        if (c == '\0' || c == '\n')
            finish();
        else
            current += c;
    }
    if (!current.empty())
        finish();

    fuzz::FuzzFileSystem fs;
    fs.files["8085.defs"] = std::string(fuzz::definitionFileText());
    for (const char* name : {"prog.a85", "a.a85", ".a85"})
        fs.files[name] = kSource;
    fs.files["inc.inc"] = kInclude;
    fuzz::assemble(fs, args, useEnvironment ? environment.c_str() : nullptr);
    return 0;
}
