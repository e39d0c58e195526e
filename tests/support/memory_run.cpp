/*
 * Gives an Assembler console and error streams that end in memory, using the C library's custom
 * streams. The constructor opens both before building the Assembler on them; the destructor undoes
 * this in reverse, and the accessors flush first, because stdio may still hold bytes back.
 */
#include "memory_run.h"

#include <algorithm>
#include <cstdlib>
#include <sys/types.h>

namespace memrun {

namespace {

ssize_t sinkWrite(void* cookie, const char* data, size_t size)
{
    Sink& sink = *static_cast<Sink*>(cookie);
    sink.total += size;
    // The inner min keeps the subtraction from wrapping. With limit 10, 8 bytes held and 5
    // arriving, room is 2.
    size_t room = sink.limit - std::min(sink.limit, sink.data.size());
    if (size > room)
        sink.truncated = true;
    sink.data.append(data, std::min(size, room));
    // Dropped bytes count as written; a short count would look like a write error.
    return static_cast<ssize_t>(size);
}

}  // namespace

FILE* openSink(Sink& sink)
{
    cookie_io_functions_t functions{};
    functions.write = sinkWrite;
    return fopencookie(&sink, "w", functions);
}

Run::Run(FileSystem& fs, size_t consoleLimit, FILE* input)
    : input_(input != nullptr ? input : std::fopen("/dev/null", "rb")), ownsInput_(input == nullptr)
{
    out_.limit = err_.limit = consoleLimit;
    FILE* outFile = openSink(out_);
    FILE* errFile = openSink(err_);
    if (outFile == nullptr || errFile == nullptr || input_ == nullptr)
        std::abort();
    assembler_ = std::make_unique<Assembler>(fs, outFile, errFile, input_);
}

Run::~Run()
{
    // Fetched while the Assembler still exists.
    FILE* outFile = assembler_->console.file();
    FILE* errFile = assembler_->errorStream.file();
    assembler_.reset();
    std::fclose(outFile);
    std::fclose(errFile);
    if (ownsInput_)
        std::fclose(input_);
}

const Sink& Run::out()
{
    std::fflush(assembler_->console.file());
    return out_;
}

const Sink& Run::err()
{
    std::fflush(assembler_->errorStream.file());
    return err_;
}

int Run::run(const std::vector<std::string>& arguments, const char* environment, const std::string& definitionFile)
{
    return assembler_->run(arguments, environment, definitionFile);
}

}  // namespace memrun
