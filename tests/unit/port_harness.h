// Helpers for zavro-port's rule tests, one test file per dialect or
// subject: a conversion in memory in a dialect named by its --from name,
// the converted lines, and zavro's value of a converted expression beside
// the value the converter gives it in the source dialect.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "port/converter.h"
#include "port/dialects/dialect.h"

namespace port {
class ZavroLanguage;
}

namespace porttest {

const port::Dialect& dialect(const std::string& name);
const port::ZavroLanguage& zavro();

// Converts the source, read as src/in.asm, into out.a85; an included file
// is read from `files` by its path (src/NAME), and a folder lists the files
// of `files` in it.
port::PortResult convert(const std::string& source, const port::Dialect& d,
                         const std::map<std::string, std::string>& files = {});

// The lines of a converted text, without the header of the main file.
std::vector<std::string> body(const std::string& text);
// The lines of a text.
std::vector<std::string> split(const std::string& text);

// An expression of the source dialect: the value the converter reads in it
// (nothing when it reads none), the expression it writes for "X EQU expr"
// and zavro's value of that, with what zavro reported.
struct Values {
    std::optional<uint16_t> source;
    std::string problem;    // of the converter reading or converting it
    std::string converted;  // the zavro expression
    uint16_t zavro = 0;
    std::string zavroReports;
};
Values values(const std::string& expression, const port::Dialect& d);

// The converted files assembled by zavro: the bytes it places, by address,
// and what it reported.
struct Assembly {
    int exitCode = 0;
    std::string reports;
    std::map<uint16_t, uint8_t> bytes;
    // The bytes in the order of their addresses, in hexadecimal ("3E 01").
    std::string hex() const;
};
Assembly assembled(const port::PortResult& r);
// The source converted without a report and assembled by zavro without an
// error: the bytes it places (Assembly::hex).
std::string placed(const std::string& source, const port::Dialect& d,
                   const std::map<std::string, std::string>& files = {});
// Tables of a dialect's cases, each checked with a trace of its source:
// a source converts without a report into the expected lines; an
// expression has the source dialect's value before and, converted, in
// zavro; a source is refused with the reason at its first report and a
// marked line in the output.
struct Conversion {
    const char* source;
    const char* expected;  // lines joined with \n
};
struct Value {
    const char* expression;
    uint16_t value;  // as the source dialect defines it
};
struct Refusal {
    const char* source;
    const char* reason;  // a part of the first report's reason
    int line = 0;        // the line of the first report; 0: any
};
void expectConversions(std::span<const Conversion> cases, const port::Dialect& d);
void expectValues(std::span<const Value> cases, const port::Dialect& d);
void expectRefusals(std::span<const Refusal> cases, const port::Dialect& d);

}  // namespace porttest
