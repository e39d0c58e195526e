#include "support/FileSystem.h"

#include <cstdlib>

RealFileSystem::~RealFileSystem()
{
    while (!written_.empty())
        discard(written_.begin()->first);
}

FILE* RealFileSystem::openRead(const std::string& path)
{
    return platform::openForReading(path);
}

FILE* RealFileSystem::openWrite(const std::string& path)
{
    if (written_.count(path) != 0)
        discard(path);
    platform::Replacement r = platform::openReplacement(path);
    if (r.stream == nullptr)
        return nullptr;
    FILE* stream = r.stream;
    written_[path] = Written{std::move(r), true};
    return stream;
}

int RealFileSystem::close(FILE* file)
{
    for (auto& [path, w] : written_) {
        if (w.open && w.replacement.stream == file) {
            w.open = false;
            return std::fclose(file);
        }
    }
    return std::fclose(file);
}

int RealFileSystem::commit(const std::string& path)
{
    auto it = written_.find(path);
    if (it == written_.end() || it->second.open)
        return -1;
    bool ok = platform::commitReplacement(it->second.replacement);
    written_.erase(it);
    return ok ? 0 : -1;
}

void RealFileSystem::discard(const std::string& path)
{
    auto it = written_.find(path);
    if (it == written_.end())
        return;
    if (it->second.open)
        std::fclose(it->second.replacement.stream);
    platform::discardReplacement(it->second.replacement);
    written_.erase(it);
}
