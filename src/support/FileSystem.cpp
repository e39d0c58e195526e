#include "support/FileSystem.h"

#include <cstdlib>

FILE* RealFileSystem::openRead(const std::string& path)
{
    return std::fopen(path.c_str(), "rb");
}

FILE* RealFileSystem::openWrite(const std::string& path)
{
    return std::fopen(path.c_str(), "wb");
}

int RealFileSystem::close(FILE* file)
{
    return std::fclose(file);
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
        files[w->second->path] = std::string(w->second->data, w->second->size);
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
