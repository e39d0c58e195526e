// zavro's own words, asked of the assembler's core: a fresh Assembler whose
// symbol table holds every predefined name (the mnemonics of the definition
// file, operators, directives, segment names, built-in constants).
#pragma once

#include <memory>
#include <string>

class Assembler;
class MemoryFileSystem;

namespace port {

class ZavroNames {
public:
    // definitions: the text of the instruction-set definition file.
    explicit ZavroNames(const std::string& definitions);
    ~ZavroNames();
    ZavroNames(const ZavroNames&) = delete;
    ZavroNames& operator=(const ZavroNames&) = delete;

    bool loaded() const { return loaded_; }
    // True when zavro takes the word for something other than a user name.
    bool isReserved(const std::string& word) const;

private:
    std::unique_ptr<MemoryFileSystem> fs_;
    std::unique_ptr<Assembler> as_;
    bool loaded_ = false;
};

}  // namespace port
