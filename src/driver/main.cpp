// The zavro command: a two-pass macro cross-assembler for the 8080 and 8085.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/Assembler.h"
#include "driver/definitions.h"
#include "support/FileSystem.h"
#include "support/platform.h"

int main(int argc, char** argv)
{
    platform::installSignalCleanup();
    platform::prepareConsole();
    platform::prepareMemory();
    const std::vector<std::string> arguments = platform::commandLineArguments(argc, argv);
    RealFileSystem fileSystem;
    Assembler assembler(fileSystem, stdout, stderr, stdin);
    return assembler.run(arguments, std::getenv("ZAVRO"),
                         findDefinitionFile(fileSystem, platform::programFolder(argc > 0 ? argv[0] : nullptr)));
}
