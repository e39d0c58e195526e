#include "port/zavro_names.h"

#include <cstdio>

#include "driver/Assembler.h"
#include "support/FileSystem.h"

namespace port {

ZavroNames::ZavroNames(const std::string& definitions)
    : fs_(std::make_unique<MemoryFileSystem>())
{
    fs_->files["8085.defs"] = definitions;
    as_ = std::make_unique<Assembler>(*fs_, stdout, stderr, stdin);
    loaded_ = as_->enterPredefinedNames("8085.defs");
}

ZavroNames::~ZavroNames() = default;

bool ZavroNames::isReserved(const std::string& word) const
{
    // Names that the evaluator reads as prefixes are no symbols.
    if (word == "HIGH" || word == "LOW" || word == "NOT" || word == "not")
        return true;
    return as_->symbols.findSymbol(word) != nullptr;
}

}  // namespace port
