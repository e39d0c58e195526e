// Fuzz target for zavro-port's converter: arbitrary bytes as a source in
// each dialect, with included files; the conversion must end without a
// crash, a hang or an overrun, and report every line it marks as not
// converted.
//
// Input layout: the first byte picks the dialect (asm80, cpm, m80 or the
// guess); the bytes up to the first NUL byte are the source, and what
// follows it is the text of every file that the source includes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz_run.h"
#include "port/converter.h"
#include "port/zavro_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const port::ZavroNames names{std::string(fuzz::definitionFileText())};
    if (size == 0)
        return 0;
    std::optional<port::Dialect> dialect;
    switch (data[0] % 4) {
    case 0: dialect = port::Dialect::Asm80; break;
    case 1: dialect = port::Dialect::Cpm; break;
    case 2: dialect = port::Dialect::M80; break;
    default: break;
    }
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = rest.find('\0');
    const std::string source = rest.substr(0, nul);
    const std::string included = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

    port::PortResult r = port::portSource(
        "in.asm", source, "out.a85", dialect,
        [&](const std::string&) -> std::optional<std::string> {
            if (nul == std::string::npos)
                return std::nullopt;
            return included;
        },
        [](const std::string& w) { return names.isReserved(w); });

    bool marked = false;
    for (const port::OutputFile& f : r.files)
        if (f.text.find(port::refusedMarker) != std::string::npos)
            marked = true;
    // A line marked as not converted always has its report (unless the
    // input itself holds the marker's text).
    const bool markerInInput = rest.find(port::refusedMarker + 1) != std::string::npos;
    if (marked && r.problems.empty() && !markerInInput)
        std::abort();
    return 0;
}
