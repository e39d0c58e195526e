// Fuzz target for zavro-port's converter: arbitrary bytes as a source in
// each dialect of the registry, with included files, converted and then
// assembled by zavro as the command does; both must end without a crash, a
// hang or an overrun, and every line marked as not converted must have its
// report.
//
// Input layout: the low four bits of the first byte name the dialect by its
// fixed id (fuzz::dialectIds in port_input.h; 15 and the ids no dialect has
// are the guess); the bytes up to the first NUL byte are the source, and
// what follows it is the text of every file that the source includes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_run.h"
#include "port_input.h"
#include "port/check/assembly.h"
#include "port/converter.h"
#include "port/zavro/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const port::ZavroLanguage zavro{std::string(fuzz::definitionFileText())};
    if (size == 0)
        return 0;
    const fuzz::PortInput in = fuzz::portInput(data, size);
    port::PortResult r = port::portSource("in.asm", in.source, "out.a85", in.dialect, in.reader(), zavro);
    port::checkWithZavro(r, zavro, {});

    bool marked = false;
    for (const port::OutputFile& f : r.files)
        if (f.text.find(port::refusedMarker) != std::string::npos)
            marked = true;
    // A line marked as not converted always has its report (unless the
    // input itself holds the marker's text).
    const bool markerInInput = in.rest.find(port::refusedMarker + 1) != std::string::npos;
    if (marked && r.problems.empty() && !markerInInput)
        std::abort();
    return 0;
}
