// Fuzz target: the input is the definition file 8085.defs.  The source is
// a fixed program that uses every instruction of the 8080/8085 (and a few
// spellings that must not be found), assembled with the symbol dumps on so
// that the mnemonic symbols are listed too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzFileSystem fs;
    fs.files["8085.defs"] = std::string(reinterpret_cast<const char*>(data), size);
    fs.files["prog.a85"] = std::string(fuzz::instructionSetProgramText());
    fuzz::assemble(fs, {"prog", "-p", "-s"}, nullptr);
    return 0;
}
