// The zavro command: a two-pass macro cross-assembler for the 8080 and 8085.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/Assembler.h"
#include "driver/definitions.h"

namespace {

// The path of the running program: /proc/self/exe, else argv[0].
std::string programPath(const char* argv0)
{
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        return buf;
    }
    return argv0 != nullptr ? argv0 : "";
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    RealFileSystem fileSystem;
    Assembler assembler(fileSystem, stdout, stderr, stdin);
    return assembler.run(arguments, std::getenv("ZAVRO"), definitionFilePath(programPath(argv[0])));
}
