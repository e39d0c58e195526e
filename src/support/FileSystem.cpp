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
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return nullptr;
    return std::fopen(path.c_str(), "rb");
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

MemoryFileSystem::~MemoryFileSystem()
{
    while (!writers_.empty())
        close(writers_.begin()->first);
    while (!readers_.empty())
        close(readers_.begin()->first);
}

FILE* MemoryFileSystem::openRead(const std::string& path)
{
    auto it = files.find(path);
    if (it == files.end())
        return nullptr;
    // The stream reads from a copy that lives as long as the stream.  An
    // empty file is read from /dev/null (fmemopen refuses a size of 0).
    auto copy = std::make_unique<std::string>(it->second);
    FILE* f = copy->empty() ? std::fopen("/dev/null", "rb") : fmemopen(copy->data(), copy->size(), "rb");
    if (f != nullptr)
        readers_[f] = std::move(copy);
    return f;
}

FILE* MemoryFileSystem::openWrite(const std::string& path)
{
    auto w = std::make_unique<Writer>();
    w->path = path;
    FILE* f = open_memstream(&w->data, &w->size);
    if (f != nullptr)
        writers_[f] = std::move(w);
    return f;
}

int MemoryFileSystem::close(FILE* file)
{
    auto w = writers_.find(file);
    if (w != writers_.end()) {
        int rc = std::fclose(file);
        keepClosed(w->second->path, std::string(w->second->data, w->second->size));
        std::free(w->second->data);
        writers_.erase(w);
        return rc;
    }
    auto r = readers_.find(file);
    int rc = std::fclose(file);
    if (r != readers_.end())
        readers_.erase(r);
    return rc;
}

int MemoryFileSystem::commit(const std::string& path)
{
    auto it = closed_.find(path);
    if (it == closed_.end())
        return -1;
    files[path] = std::move(it->second);
    closed_.erase(it);
    return 0;
}

void MemoryFileSystem::discard(const std::string& path)
{
    for (auto& [file, w] : writers_) {
        if (w->path == path) {
            close(file);
            break;
        }
    }
    closed_.erase(path);
}
