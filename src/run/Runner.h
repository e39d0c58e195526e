// One run of zavro-run: the program loaded into a machine (with CP/M or
// the console ports), its console on the terminal, the interrupts that the
// options raise, the trace, the breakpoints and the command prompt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "run/Terminal.h"
#include "run/debug_info.h"
#include "run/options.h"
#include "sim/Console.h"
#include "sim/Cpm.h"
#include "sim/Machine.h"
#include "sim/PortConsole.h"
#include "sim/SerialDecoder.h"
#include "sim/Session.h"

namespace zrun {

// Parses the arguments and runs the program; returns the exit code.
int runCommand(const std::vector<std::string>& arguments, Terminal& terminal);

// The program's output and zavro-run's own, each buffered; a text for one
// stream first sends what waits for the other, so that they interleave on
// a terminal as they were written.
class Output {
public:
    explicit Output(Terminal& terminal) : terminal_(terminal) {}
    void out(std::string_view text);
    void err(std::string_view text);
    void flush();
    bool failed() const { return failed_; }

private:
    void send(bool error, std::string& buffer);
    Terminal& terminal_;
    std::string out_;
    std::string err_;
    bool failed_ = false;
};

class Runner : private sim::ConsoleHost, private sim::Ports {
public:
    Runner(const RunOptions& options, Terminal& terminal);
    // Loads the program and runs it; returns the exit code.
    int run();

private:
    struct Timer {
        TimedInterrupt interrupt;
        uint64_t next;
        bool active;
    };
    enum class Command { CONTINUE, STAY };

    // ConsoleHost: the program's console on the terminal.
    void write(uint8_t character) override;
    void refill() override;
    // Ports: the other ports read 0FFH; SOD goes to the serial decoder.
    uint8_t in(uint8_t port) override;
    void out(uint8_t port, uint8_t value) override;
    void serialOutput(bool level) override;

    bool load();
    bool readFile(const std::string& name, size_t limit, const char* limitText, std::string& bytes);
    void error(const std::string& message);
    std::optional<uint16_t> resolve(const std::string& text, const char* what, bool report);

    uint64_t budget() const;
    void fireTimers();
    bool canWake() const;
    sim::Outcome traceSlice(uint64_t budget);
    // What an outcome means for the run: the exit code when it ends there.
    std::optional<int> settle(const sim::Outcome& outcome);
    std::optional<int> awaitInput();
    std::optional<int> ending(const sim::Outcome& outcome);
    int finish(int code);

    // The command prompt (prompt.cpp).
    std::optional<int> prompt();
    std::optional<int> execute(const std::vector<std::string>& command, Command& next);
    std::optional<int> promptStep(bool over);
    void showLocation();
    void setValue(const std::vector<std::string>& words);

    const RunOptions& options_;
    Terminal& terminal_;
    Output output_;
    std::unique_ptr<sim::Machine> machine_;
    sim::Console console_;
    std::unique_ptr<sim::Cpm> cpm_;
    std::unique_ptr<sim::PortConsole> portConsole_;
    std::unique_ptr<sim::SerialDecoder> decoder_;
    std::unique_ptr<sim::Session> session_;
    DebugInfo debug_;
    std::vector<Timer> timers_;
    std::set<uint16_t> breakpoints_;
    // The trace: whether the next instruction is the first after a stop
    // (a breakpoint there does not stop it again), and whether its line
    // was shown before the run paused for input.
    bool resumed_ = true;
    bool lineShown_ = false;
    // The prompt: where the next memory dump begins, the command an empty
    // line repeats.
    bool inPrompt_ = false;
    bool stepInterrupted_ = false;
    uint16_t dumpAddress_ = 0;
    std::vector<std::string> lastStep_;
};

}  // namespace zrun
