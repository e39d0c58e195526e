// Options from the command line and the variable ZAVRO, the usage text and
// the file names built from the first file argument.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class Assembler;

// Applies one option string (see the option letters of the usage text).
void parseOptions(Assembler& as, std::string_view text);

// Writes the usage text to the console and ends the run with exit code 0.
[[noreturn]] void printUsage(Assembler& as);

// The name up to its first "." (in the last path component only), followed
// by the extension.
std::string buildFileName(const std::string& name, const char* extension);

// ".hex", ".bin" or ".mot" for the object format.
const char* objectExtension(uint8_t objectFormat);
