// The command prompt of zavro-run, where a breakpoint or Ctrl-C stops the
// program: steps, the registers and memory, breakpoints.
#include <cctype>

#include "run/Runner.h"
#include "run/format.h"
#include "run/messages.h"
#include "run/text.h"

namespace zrun {

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::string word;
    for (char ch : line) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!word.empty())
                result.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.empty())
        result.push_back(word);
    return result;
}

// The default length of a memory dump, and the longest.
constexpr unsigned DUMP_LENGTH = 64;
constexpr unsigned DUMP_MAX = 0x10000;

}  // namespace

void Runner::showLocation()
{
    output_.err(traceLine(*machine_, cpm_.get(), &debug_));
}

std::optional<int> Runner::prompt()
{
    terminal_.programMode(false);
    inPrompt_ = true;
    showLocation();
    lastStep_.clear();
    for (;;) {
        output_.err(PROMPT);
        output_.flush();
        std::string line;
        const Terminal::Line got = terminal_.readLine(line);
        if (got == Terminal::Line::END) {
            output_.err("\n");
            return finish(EXIT_ENDED);
        }
        if (got == Terminal::Line::INTERRUPTED) {
            output_.err("\n");
            continue;
        }
        std::vector<std::string> command = words(line);
        if (command.empty()) {
            if (lastStep_.empty())
                continue;
            command = lastStep_;
        }
        Command next = Command::STAY;
        if (const std::optional<int> code = execute(command, next))
            return code;
        if (next == Command::CONTINUE) {
            inPrompt_ = false;
            resumed_ = true;
            terminal_.programMode(true);
            return std::nullopt;
        }
    }
}

std::optional<int> Runner::execute(const std::vector<std::string>& command, Command& next)
{
    const std::string verb = lowerCase(command[0]);
    const auto argument = [&](size_t i) { return i < command.size() ? command[i] : std::string(); };
    if (verb == "s" || verb == "step") {
        const std::optional<uint64_t> count = command.size() > 1 ? parseCount(command[1]) : 1;
        if (!count || *count == 0) {
            error(format(BAD_ARGUMENT, argument(1).c_str(), "a count"));
            return std::nullopt;
        }
        lastStep_ = command;
        for (uint64_t i = 0; i < *count; ++i) {
            if (const std::optional<int> code = promptStep(false))
                return code;
            if (stepInterrupted_)
                break;
        }
    } else if (verb == "n" || verb == "next") {
        lastStep_ = command;
        return promptStep(true);
    } else if (verb == "c" || verb == "continue") {
        next = Command::CONTINUE;
    } else if (verb == "r" || verb == "regs") {
        output_.err(registersText(*machine_));
    } else if (verb == "m" || verb == "mem") {
        uint16_t address = dumpAddress_;
        unsigned length = DUMP_LENGTH;
        if (command.size() > 1) {
            const std::optional<uint16_t> at = resolve(command[1], "mem", true);
            if (!at)
                return std::nullopt;
            address = *at;
        }
        if (command.size() > 2) {
            const std::optional<uint64_t> count = parseCount(command[2]);
            if (!count || *count == 0 || *count > DUMP_MAX) {
                error(format(BAD_ARGUMENT, command[2].c_str(), "a count of bytes"));
                return std::nullopt;
            }
            length = static_cast<unsigned>(*count);
        }
        output_.err(memoryText(*machine_, address, length));
        dumpAddress_ = static_cast<uint16_t>(address + length);
    } else if (verb == "set") {
        setValue(command);
    } else if (verb == "b" || verb == "break") {
        if (command.size() == 1) {
            if (breakpoints_.empty()) {
                output_.err(NO_BREAKPOINTS);
                return std::nullopt;
            }
            std::string list;
            for (uint16_t address : breakpoints_)
                list += format(" %04XH", address);
            output_.err(format(BREAKPOINT_LIST, list.c_str()));
            return std::nullopt;
        }
        const std::optional<uint16_t> address = resolve(command[1], "break", true);
        if (!address)
            return std::nullopt;
        breakpoints_.insert(*address);
        machine_->setBreakpoint(*address);
        output_.err(format(BREAKPOINT_SET, *address));
    } else if (verb == "d" || verb == "delete") {
        if (lowerCase(argument(1)) == "all") {
            for (uint16_t address : breakpoints_)
                output_.err(format(BREAKPOINT_DELETED, address));
            breakpoints_.clear();
            machine_->clearBreakpoints();
            return std::nullopt;
        }
        const std::optional<uint16_t> address = resolve(argument(1), "delete", true);
        if (!address)
            return std::nullopt;
        if (breakpoints_.erase(*address) == 0) {
            output_.err(format(NO_BREAKPOINT, *address));
            return std::nullopt;
        }
        machine_->setBreakpoint(*address, false);
        output_.err(format(BREAKPOINT_DELETED, *address));
    } else if (verb == "q" || verb == "quit") {
        return finish(EXIT_ENDED);
    } else if (verb == "h" || verb == "help" || verb == "?") {
        output_.err(PROMPT_HELP);
    } else {
        error(format(UNKNOWN_COMMAND, command[0].c_str()));
    }
    return std::nullopt;
}

// One step (or a step over) at the prompt, then the line of the next
// instruction.  A halted processor waits for the interrupt that can come;
// a program that waits for input gets it from the terminal.
std::optional<int> Runner::promptStep(bool over)
{
    sim::Machine& machine = *machine_;
    stepInterrupted_ = false;
    for (;;) {
        if (terminal_.takeInterrupt()) {
            stepInterrupted_ = true;
            output_.err(format(AT_INTERRUPTION, machine.registers().pc));
            showLocation();
            return std::nullopt;
        }
        const sim::Outcome outcome = over ? session_->stepOver(budget()) : session_->step();
        fireTimers();
        if (decoder_)
            decoder_->advance(machine.cycles());
        switch (outcome.reason) {
        case sim::Reason::HALTED:
            if (!canWake())
                return finish(EXIT_ENDED);
            session_->run(budget());
            fireTimers();
            continue;
        case sim::Reason::INPUT: {
            terminal_.programMode(true);
            const std::optional<int> code = awaitInput();
            terminal_.programMode(false);
            if (code)
                return code;
            continue;
        }
        case sim::Reason::BUDGET:
            continue;
        case sim::Reason::BREAKPOINT:
            output_.err(format(AT_BREAKPOINT, machine.registers().pc));
            showLocation();
            return std::nullopt;
        default:
            break;
        }
        if (const std::optional<int> code = ending(outcome))
            return code;
        showLocation();
        return std::nullopt;
    }
}

// set REG VALUE, set ADDR BYTE...
void Runner::setValue(const std::vector<std::string>& command)
{
    if (command.size() < 3) {
        error(format(BAD_ARGUMENT, command.size() > 1 ? command[1].c_str() : "", "REG VALUE or ADDR BYTE..."));
        return;
    }
    const std::string name = upperCase(command[1]);
    sim::Registers r = machine_->registers();
    uint8_t* const bytes[] = {&r.a, &r.b, &r.c, &r.d, &r.e, &r.h, &r.l, &r.f};
    const char* const byteNames[] = {"A", "B", "C", "D", "E", "H", "L", "F"};
    for (size_t i = 0; i < 8; ++i) {
        if (name != byteNames[i])
            continue;
        const std::optional<uint16_t> value = parseAddress(command[2]);
        if (!value || *value > 0xFF) {
            error(format(BAD_ARGUMENT, command[2].c_str(), "a byte"));
            return;
        }
        *bytes[i] = static_cast<uint8_t>(*value);
        machine_->setRegisters(r);
        return;
    }
    if (name == "BC" || name == "DE" || name == "HL" || name == "SP" || name == "PC") {
        const std::optional<uint16_t> value = resolve(command[2], "set", true);
        if (!value)
            return;
        const auto high = static_cast<uint8_t>(*value >> 8), low = static_cast<uint8_t>(*value);
        if (name == "BC")
            r.b = high, r.c = low;
        else if (name == "DE")
            r.d = high, r.e = low;
        else if (name == "HL")
            r.h = high, r.l = low;
        else if (name == "SP")
            r.sp = *value;
        else
            r.pc = *value;
        machine_->setRegisters(r);
        return;
    }
    const std::optional<uint16_t> address = resolve(command[1], "set", true);
    if (!address)
        return;
    std::vector<uint8_t> values;
    for (size_t i = 2; i < command.size(); ++i) {
        const std::optional<uint16_t> value = parseAddress(command[i]);
        if (!value || *value > 0xFF) {
            error(format(BAD_ARGUMENT, command[i].c_str(), "a byte"));
            return;
        }
        values.push_back(static_cast<uint8_t>(*value));
    }
    for (size_t i = 0; i < values.size(); ++i)
        machine_->load(static_cast<uint16_t>(*address + i), values[i]);
}

}  // namespace zrun
