// Real files and folders for the tests that run on the disk: whole-file
// reads and writes, and fresh folders below the system's temporary folder.
#pragma once

#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace scratch {

// The bytes of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes text the whole content of a file in an existing folder.
inline void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// A new empty folder below the temporary folder, named prefix and six
// random characters; empty when none can be made (errno tells why).
inline std::string makeFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

}  // namespace scratch
