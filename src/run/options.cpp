#include "run/options.h"

#include <cctype>

#include "run/messages.h"
#include "run/text.h"

namespace zrun {

namespace {

std::string_view extension(std::string_view name)
{
    const size_t slash = name.find_last_of("/\\:");
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return name.substr(dot + 1);
}

// A port or a status bit mask: a byte, with ~ before it for a bit that
// reads 0 when ready.
bool parseByte(std::string_view text, uint8_t& value, bool* low = nullptr)
{
    if (low != nullptr) {
        *low = !text.empty() && text[0] == '~';
        if (*low)
            text.remove_prefix(1);
    }
    const std::optional<uint16_t> parsed = parseAddress(text);
    if (!parsed || *parsed > 0xFF)
        return false;
    value = static_cast<uint8_t>(*parsed);
    return true;
}

bool parsePorts(std::string_view text, sim::ConsolePorts& ports)
{
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        fields.push_back(text.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    if (fields.size() != 2 && fields.size() != 4)
        return false;
    if (!parseByte(fields[0], ports.status) || !parseByte(fields[1], ports.data))
        return false;
    if (fields.size() == 4)
        return parseByte(fields[2], ports.inputReady, &ports.inputReadyLow) &&
               parseByte(fields[3], ports.outputReady, &ports.outputReadyLow) && ports.inputReady != 0;
    return true;
}

bool parseInterrupt(std::string_view text, TimedInterrupt& timed)
{
    const size_t mark = text.find_first_of(":@");
    if (mark == std::string_view::npos)
        return false;
    const std::string line = lowerCase(text.substr(0, mark));
    const std::optional<uint64_t> count = parseCount(text.substr(mark + 1));
    if (!count || *count == 0)
        return false;
    if (text[mark] == ':')
        timed.period = *count;
    else
        timed.at = *count;
    timed.name = std::string(text.substr(0, mark));
    if (line == "trap")
        timed.line = sim::Interrupt::TRAP;
    else if (line == "rst7.5")
        timed.line = sim::Interrupt::RST7_5;
    else if (line == "rst6.5")
        timed.line = sim::Interrupt::RST6_5;
    else if (line == "rst5.5")
        timed.line = sim::Interrupt::RST5_5;
    else if (line.size() == 4 && line.compare(0, 3, "rst") == 0 && line[3] >= '0' && line[3] <= '7') {
        timed.line = sim::Interrupt::INTR;
        timed.rst = static_cast<uint8_t>(line[3] - '0');
    } else {
        return false;
    }
    return true;
}

constexpr OptionName OPTION_NAMES[] = {
    {"--cpu", true},      {"--cpm", false},        {"--format", true},     {"--load", true},
    {"--start", true},    {"--rom", true},         {"--console-ports", true}, {"--interrupt", true},
    {"--sod", true},      {"--max-cycles", true},  {"--trace", false},     {"--listing", true},
    {"--break", true},    {"--help", false},       {"--version", false},
};

}  // namespace

std::span<const OptionName> runOptionNames()
{
    return OPTION_NAMES;
}

std::optional<uint16_t> parseAddress(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    else if (!text.empty() && (text.back() == 'H' || text.back() == 'h'))
        text.remove_suffix(1);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    uint32_t value = 0;
    for (char ch : text) {
        const int digit = sim::hexDigitValue(ch);
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
        if (value > 0xFFFF)
            return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

std::optional<uint64_t> parseCount(std::string_view text)
{
    if (text.empty() || text.size() > 19)
        return std::nullopt;
    uint64_t value = 0;
    for (char ch : text) {
        if (!std::isdigit(static_cast<unsigned char>(ch)))
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(ch - '0');
    }
    return value;
}

sim::ImageFormat formatOfName(std::string_view name)
{
    const std::string ext = lowerCase(extension(name));
    if (ext == "hex" || ext == "ihx" || ext == "ihex")
        return sim::ImageFormat::INTEL_HEX;
    if (ext == "mot" || ext == "s19" || ext == "srec" || ext == "s28" || ext == "s37")
        return sim::ImageFormat::S_RECORDS;
    return sim::ImageFormat::BINARY;
}

bool isComName(std::string_view name)
{
    return lowerCase(extension(name)) == "com";
}

Parsed parseOptions(const std::vector<std::string>& arguments, RunOptions& options, std::string& error)
{
    size_t i = 0;
    // The value of an option: after "=" in the same argument, or the next one.
    std::string value;
    std::string name;
    const auto takeValue = [&](const std::string& argument) {
        const size_t equals = argument.find('=');
        if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
            return true;
        }
        if (i + 1 >= arguments.size()) {
            error = format(MISSING_VALUE, name.c_str());
            return false;
        }
        value = arguments[++i];
        return true;
    };
    for (; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            ++i;
            break;
        }
        if (argument.size() < 2 || argument[0] != '-')
            break;
        name = argument.substr(0, argument.find('='));
        const bool hasEquals = name.size() != argument.size();
        if (name == "--help" || name == "-h" || name == "-?")
            return Parsed::SHOW_HELP;
        if (name == "--version")
            return Parsed::SHOW_VERSION;
        const OptionName* known = nullptr;
        for (const OptionName& option : runOptionNames())
            if (name == option.name)
                known = &option;
        if (known == nullptr || (!known->takesValue && hasEquals)) {
            error = format(UNKNOWN_OPTION, argument.c_str());
            return Parsed::FAILED;
        }
        if (!known->takesValue) {
            (name == "--cpm" ? options.cpm : options.trace) = true;
            continue;
        }
        if (!takeValue(argument))
            return Parsed::FAILED;
        if (name == "--cpu") {
            if (value != "8080" && value != "8085") {
                error = format(BAD_CPU, value.c_str());
                return Parsed::FAILED;
            }
            options.cpu = value == "8085" ? sim::Cpu::I8085 : sim::Cpu::I8080;
        } else if (name == "--format") {
            const std::string f = lowerCase(value);
            if (f == "hex")
                options.format = sim::ImageFormat::INTEL_HEX;
            else if (f == "srec")
                options.format = sim::ImageFormat::S_RECORDS;
            else if (f == "bin")
                options.format = sim::ImageFormat::BINARY;
            else {
                error = format(BAD_FORMAT, value.c_str());
                return Parsed::FAILED;
            }
        } else if (name == "--load" || name == "--start") {
            const std::optional<uint16_t> address = parseAddress(value);
            if (!address) {
                error = format(BAD_ADDRESS, value.c_str(), name.c_str());
                return Parsed::FAILED;
            }
            (name == "--load" ? options.load : options.start) = *address;
        } else if (name == "--rom") {
            const size_t dash = value.find('-');
            const std::optional<uint16_t> first = parseAddress(std::string_view(value).substr(0, dash));
            const std::optional<uint16_t> last =
                dash == std::string::npos ? std::nullopt : parseAddress(std::string_view(value).substr(dash + 1));
            if (!first || !last || *last < *first) {
                error = format(BAD_RANGE, value.c_str());
                return Parsed::FAILED;
            }
            options.readOnly.push_back(ReadOnlyRange{*first, *last});
        } else if (name == "--console-ports") {
            if (!parsePorts(value, options.ports)) {
                error = format(BAD_PORTS, value.c_str());
                return Parsed::FAILED;
            }
            if (options.ports.status == options.ports.data) {
                error = format(SAME_PORTS, options.ports.status);
                return Parsed::FAILED;
            }
            options.portsGiven = true;
        } else if (name == "--interrupt") {
            TimedInterrupt timed;
            if (!parseInterrupt(value, timed)) {
                error = format(BAD_INTERRUPT, value.c_str());
                return Parsed::FAILED;
            }
            options.interrupts.push_back(timed);
        } else if (name == "--sod" || name == "--max-cycles") {
            const std::optional<uint64_t> count = parseCount(value);
            if (!count || *count == 0 || (name == "--sod" && *count > 0xFFFFFFFF)) {
                error = format(BAD_COUNT, value.c_str(), name.c_str());
                return Parsed::FAILED;
            }
            if (name == "--sod")
                options.sodStatesPerBit = static_cast<uint32_t>(*count);
            else
                options.maxCycles = *count;
        } else if (name == "--listing") {
            options.listing = value;
        } else {
            options.breaks.push_back(value);
        }
    }
    if (i >= arguments.size()) {
        error = NO_PROGRAM;
        return Parsed::FAILED;
    }
    options.program = arguments[i];
    options.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
    if (isComName(options.program))
        options.cpm = true;

    // What the options mean together.
    if (options.cpu == sim::Cpu::I8080) {
        for (const TimedInterrupt& timed : options.interrupts)
            if (timed.line != sim::Interrupt::INTR) {
                error = format(NOT_ON_8080, timed.name.c_str());
                return Parsed::FAILED;
            }
        if (options.sodStatesPerBit != 0) {
            error = format(NOT_ON_8080, "SOD");
            return Parsed::FAILED;
        }
    }
    if (options.cpm && options.portsGiven) {
        error = PORTS_WITH_CPM;
        return Parsed::FAILED;
    }
    const sim::ImageFormat imageFormat = options.format.value_or(formatOfName(options.program));
    if (options.load && imageFormat != sim::ImageFormat::BINARY) {
        error = LOAD_NOT_BINARY;
        return Parsed::FAILED;
    }
    return Parsed::RUN;
}

}  // namespace zrun
