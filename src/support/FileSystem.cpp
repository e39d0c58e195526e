#include "support/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

RealFileSystem::~RealFileSystem()
{
    while (!written_.empty())
        discard(written_.begin()->first);
}

FILE* RealFileSystem::openRead(const std::string& path)
{
    // A folder opens on some systems and then reads as nothing or fails.
    // (Names are UTF-8 on every system.)
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec))
        return nullptr;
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
