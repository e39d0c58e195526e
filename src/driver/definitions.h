// The instruction-set definition file: every mnemonic with its first byte
// and its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Assembler;
class FileSystem;

struct OpcodeEntry {
    uint8_t opcode = 0;
    uint8_t length = 0;  // 1 to 3 bytes; 0: extended by its first operand (MVI, LXI)
};

struct OpcodeTable {
    std::vector<OpcodeEntry> entries;  // indexed by the value of the MNEMONIC symbols
};

// Where the program in the given folder (ending in its separator, or empty
// when unknown) finds its definition file: beside itself (a build tree or an
// unpacked copy), else in ../share/zavro/ from its folder (an installed
// tree: bin/zavro with share/zavro/8085.defs).  When neither can be opened
// the path beside the program is returned, so that the open failure names
// it.  An empty folder means the current folder, and no installed tree.
std::string findDefinitionFile(FileSystem& fs, const std::string& folder);

// Reads the definition file, fills the opcode table and enters each
// mnemonic in lower and upper case.  Returns false when the file cannot be
// opened (the caller reports it).
bool loadDefinitions(Assembler& as, const std::string& path);
