// The fuzz target's layout of a zavro-port input (README.md): the low four
// bits of the first byte name the dialect by its fixed id, the bytes up to
// the first NUL are the source, and what follows is the text of every file
// that the source includes.  The fuzz target and bench/port_bench read it
// alike.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "port/converter.h"
#include "port/dialects/registry.h"

namespace fuzz {

struct PortInput {
    const port::Dialect* dialect = nullptr;  // null: guessed
    std::string source;
    std::optional<std::string> included;     // none: no file can be read
    std::string rest;                        // every byte after the first

    // Reads every path as the included text.
    port::FileReader reader() const
    {
        return [this](const std::string&) { return included; };
    }
};

// The --from name of each dialect id.  An id never changes, so that the
// seeds and regressions keep their dialect when one is added: a new dialect
// takes the next free id.  GUESS_ID, and an id no dialect has yet, is the
// guess (--from auto).
constexpr size_t GUESS_ID = 15;
constexpr std::array<const char*, GUESS_ID> dialectIds = {
    "asm80", "cpm", "m80", "z80asm", "zmac", "as", "webide", "tasm",
};

// The dialect of an input's first byte; null for the guess.  A name of the
// table that the registry does not know is an error of the table, and so is
// a dialect of the registry without an id (the fuzz target would not reach
// it): both end the program.
inline const port::Dialect* dialectOfId(uint8_t first)
{
    static const bool complete = [] {
        size_t named = 0;
        for (const char* name : dialectIds) {
            if (name == nullptr)
                continue;
            if (port::findDialect(name) == nullptr)
                return false;
            ++named;
        }
        return named == port::allDialects().size();
    }();
    if (!complete) {
        std::fputs("fuzz/port_input.h: the dialect ids and the registry differ\n", stderr);
        std::abort();
    }
    const size_t id = first & 0x0F;
    return id < GUESS_ID && dialectIds[id] != nullptr ? port::findDialect(dialectIds[id]) : nullptr;
}

inline PortInput portInput(const uint8_t* data, size_t size)
{
    PortInput in;
    if (size == 0)
        return in;
    in.dialect = dialectOfId(data[0]);
    in.rest.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = in.rest.find('\0');
    in.source = in.rest.substr(0, nul);
    if (nul != std::string::npos)
        in.included = in.rest.substr(nul + 1);
    return in;
}

}  // namespace fuzz
