// The page's way into the simulator: one machine at a time, loaded with
// the object file of the last assembly, run by the page's worker in short
// slices so that it stays responsive.  The functions are listed with the
// assembler's at the top of zavro_web.cpp.
#include <emscripten/emscripten.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "sim/Console.h"
#include "sim/Cpm.h"
#include "sim/Machine.h"
#include "sim/PortConsole.h"
#include "sim/Session.h"
#include "sim/disassembler.h"
#include "sim/loader.h"
#include "web_session.h"

namespace {

// What the program writes, kept until the page takes it.
class Output : public sim::ConsoleHost {
public:
    void write(uint8_t character) override { text += static_cast<char>(character); }
    std::string text;
};

struct Simulation {
    Output output;
    sim::Machine machine;
    sim::Console console{&output};
    std::unique_ptr<sim::Cpm> cpm;
    std::unique_ptr<sim::PortConsole> ports;
    std::unique_ptr<sim::Session> session;
    sim::Outcome outcome;
    std::string state;
    std::string text;

    explicit Simulation(sim::Cpu cpu) : machine(cpu) {}
};

std::unique_ptr<Simulation>& simulation()
{
    static std::unique_ptr<Simulation> s;
    return s;
}

std::string& lastError()
{
    static std::string e;
    return e;
}

const char* problemText(const sim::LoadError& e)
{
    switch (e.problem) {
    case sim::LoadProblem::NONE:
        return "";
    case sim::LoadProblem::NOT_A_RECORD:
        return "a line that is no record";
    case sim::LoadProblem::BAD_DIGIT:
        return "a character that is no hexadecimal digit";
    case sim::LoadProblem::SHORT_RECORD:
        return "a record shorter than its length";
    case sim::LoadProblem::LONG_RECORD:
        return "a record longer than its length";
    case sim::LoadProblem::BAD_CHECKSUM:
        return "a wrong checksum";
    case sim::LoadProblem::UNKNOWN_TYPE:
        return "a record of an unknown type";
    case sim::LoadProblem::ABOVE_64K:
        return "an address above FFFFH";
    case sim::LoadProblem::NO_END:
        return "no end record";
    case sim::LoadProblem::TOO_LARGE:
        return "more than 64 KiB";
    case sim::LoadProblem::DOES_NOT_FIT:
        return "an image that passes FFFFH";
    }
    return "a damaged file";
}

int reasonCode(sim::Reason r)
{
    return static_cast<int>(r);
}

}  // namespace

extern "C" {

// cpu: 0 the 8080, 1 the 8085; cpm: 1 for a CP/M program (the system is
// put around it and it starts at 0100H), 0 for a board (the console on the
// ports of an 8251 at 10H/11H; it starts at the file's start address, or
// at 0); format: 0 Intel HEX, 1 binary image at address, 2 S-records.
// Returns 0, or 1 with the reason in zavroMachineError().
EMSCRIPTEN_KEEPALIVE int zavroMachineLoad(int cpu, int cpm, const char* data, size_t size, int format,
                                          unsigned address)
{
    auto& s = simulation();
    s = std::make_unique<Simulation>(cpu == 1 ? sim::Cpu::I8085 : sim::Cpu::I8080);
    auto image = std::make_unique<sim::ProgramImage>();
    const sim::ImageFormat kind = format == 1   ? sim::ImageFormat::BINARY
                                  : format == 2 ? sim::ImageFormat::S_RECORDS
                                                : sim::ImageFormat::INTEL_HEX;
    const sim::LoadError e =
        sim::readImage(kind, std::string_view(data, size), static_cast<uint16_t>(address), *image);
    if (e) {
        lastError() = problemText(e);
        if (e.line > 0)
            lastError() += " on line " + std::to_string(e.line);
        s.reset();
        return 1;
    }
    for (uint32_t a = 0; a < 0x10000; a++)
        if (image->isLoaded(static_cast<uint16_t>(a)))
            s->machine.load(static_cast<uint16_t>(a), image->bytes[a]);
    if (cpm == 1) {
        s->cpm = std::make_unique<sim::Cpm>(s->machine, s->console);
        s->cpm->install({});
    } else {
        s->ports = std::make_unique<sim::PortConsole>(s->machine, s->console, sim::ConsolePorts{});
        s->machine.attachPorts(s->ports.get());
        sim::Registers r = s->machine.registers();
        r.pc = image->hasStart ? image->start : 0;
        s->machine.setRegisters(r);
    }
    s->session = std::make_unique<sim::Session>(s->machine, s->console, s->cpm.get());
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char* zavroMachineError()
{
    return lastError().c_str();
}

// what: 0 run for budget states, 1 one step, 2 a step over (with budget).
// Returns the reason of the outcome (sim::Reason: 0 BUDGET, 1 STEPPED, 2
// BREAKPOINT, 3 INPUT, 4 HALTED, 5 ENDED, 6 UNSUPPORTED, 7 UNDEFINED, 8
// STOPPED), -1 without a machine.
EMSCRIPTEN_KEEPALIVE int zavroMachineGo(int what, double budget)
{
    auto& s = simulation();
    if (!s)
        return -1;
    const auto states = static_cast<uint64_t>(budget);
    s->outcome = what == 1 ? s->session->step() : what == 2 ? s->session->stepOver(states) : s->session->run(states);
    return reasonCode(s->outcome.reason);
}

// The machine as a JSON document: registers, flags byte, states (cycles),
// halted, interrupts (enabled, masks, pending as bits TRAP 1, RST 7.5 2,
// RST 6.5 4, RST 5.5 8, INTR 16), the last outcome's system call (0 none,
// 1 BDOS, 2 BIOS), its function and name, and the instruction at PC.
EMSCRIPTEN_KEEPALIVE const char* zavroMachineState()
{
    auto& s = simulation();
    if (!s)
        return "null";
    const sim::Machine& m = s->machine;
    const sim::Registers& r = m.registers();
    int pending = 0;
    for (int i = 0; i < sim::INTERRUPT_COUNT; i++)
        if (m.pending(static_cast<sim::Interrupt>(i)))
            pending |= 1 << i;
    const char* name = nullptr;
    if (s->outcome.call == sim::SystemCall::BDOS)
        name = sim::bdosFunctionName(s->outcome.function);
    else if (s->outcome.call == sim::SystemCall::BIOS)
        name = sim::biosEntryName(s->outcome.function);
    const sim::Disassembly d = sim::disassemble(m, r.pc);
    web::Json j;
    j.open('{');
    for (const auto& [key, value] : {std::pair<const char*, unsigned>{"a", r.a}, {"f", r.f}, {"b", r.b}, {"c", r.c},
                                     {"d", r.d}, {"e", r.e}, {"h", r.h}, {"l", r.l}, {"sp", r.sp}, {"pc", r.pc}})
        j.field(key, value);
    j.field("states", m.cycles());
    j.field("halted", m.halted() ? 1 : 0);
    j.field("interruptsEnabled", m.interruptsEnabled() ? 1 : 0);
    j.field("masks", m.interruptMasks());
    j.field("pending", pending);
    j.field("call", static_cast<int>(s->outcome.call));
    j.field("function", s->outcome.function);
    j.field("callName", name ? name : "");
    j.field("instruction", d.text);
    j.field("length", d.length);
    j.close('}');
    s->state = std::move(j.text);
    return s->state.c_str();
}

// The 64 KiB of memory, read in place.
EMSCRIPTEN_KEEPALIVE const uint8_t* zavroMachineMemory()
{
    auto& s = simulation();
    return s ? s->machine.memory().data() : nullptr;
}

// What the program has written since the last call, NUL-terminated bytes
// (a NUL the program writes is dropped).
EMSCRIPTEN_KEEPALIVE const char* zavroMachineOutput()
{
    auto& s = simulation();
    if (!s)
        return "";
    s->text.clear();
    for (char c : s->output.text)
        if (c != '\0')
            s->text += c;
    s->output.text.clear();
    return s->text.c_str();
}

// Console input typed by the user (a line feed is the Enter key).
EMSCRIPTEN_KEEPALIVE void zavroMachineInput(const char* data, size_t size)
{
    auto& s = simulation();
    if (s)
        s->console.supply(std::string_view(data, size));
}

EMSCRIPTEN_KEEPALIVE void zavroMachineBreakpoint(unsigned address, int on)
{
    auto& s = simulation();
    if (s)
        s->machine.setBreakpoint(static_cast<uint16_t>(address), on != 0);
}

EMSCRIPTEN_KEEPALIVE void zavroMachineClearBreakpoints()
{
    auto& s = simulation();
    if (s)
        s->machine.clearBreakpoints();
}

// Sets a register of a stopped machine, as zavro-run's "set REG VALUE"
// does: A, F, B, C, D, E, H or L to a byte, BC, DE, HL, SP or PC to a
// word (F keeps its fixed bits).  Returns 1, or 0 for another name, a value
// too large or no machine.
EMSCRIPTEN_KEEPALIVE int zavroMachineSetRegister(const char* name, unsigned value)
{
    auto& s = simulation();
    if (!s || value > 0xFFFF)
        return 0;
    sim::Registers r = s->machine.registers();
    const std::string_view n = name;
    struct Byte {
        const char* name;
        uint8_t sim::Registers::*field;
    };
    static const Byte bytes[] = {{"A", &sim::Registers::a}, {"F", &sim::Registers::f}, {"B", &sim::Registers::b},
                                 {"C", &sim::Registers::c}, {"D", &sim::Registers::d}, {"E", &sim::Registers::e},
                                 {"H", &sim::Registers::h}, {"L", &sim::Registers::l}};
    struct Pair {
        const char* name;
        uint8_t sim::Registers::*high;
        uint8_t sim::Registers::*low;
    };
    static const Pair pairs[] = {{"BC", &sim::Registers::b, &sim::Registers::c},
                                 {"DE", &sim::Registers::d, &sim::Registers::e},
                                 {"HL", &sim::Registers::h, &sim::Registers::l}};
    bool done = false;
    for (const Byte& b : bytes)
        if (n == b.name && value <= 0xFF) {
            r.*b.field = static_cast<uint8_t>(value);
            done = true;
        }
    for (const Pair& p : pairs)
        if (n == p.name) {
            r.*p.high = static_cast<uint8_t>(value >> 8);
            r.*p.low = static_cast<uint8_t>(value);
            done = true;
        }
    if (n == "SP" || n == "PC") {
        (n == "SP" ? r.sp : r.pc) = static_cast<uint16_t>(value);
        done = true;
    }
    if (done)
        s->machine.setRegisters(r);
    return done ? 1 : 0;
}

// Writes bytes into memory from address on (wrapping past FFFFH), as
// zavro-run's "set ADDR BYTE..." does: the host's write, which a read-only
// range does not stop.
EMSCRIPTEN_KEEPALIVE void zavroMachineSetMemory(unsigned address, const uint8_t* data, size_t size)
{
    auto& s = simulation();
    if (!s)
        return;
    for (size_t i = 0; i < size; i++)
        s->machine.load(static_cast<uint16_t>(address + i), data[i]);
}

// interrupt: 0 TRAP, 1 RST 7.5, 2 RST 6.5, 3 RST 5.5, 4 INTR (with the
// RST number rst).  Returns 1 when the machine takes the request.
EMSCRIPTEN_KEEPALIVE int zavroMachineInterrupt(int interrupt, int rst)
{
    auto& s = simulation();
    if (!s || interrupt < 0 || interrupt >= sim::INTERRUPT_COUNT)
        return 0;
    return s->machine.raise(static_cast<sim::Interrupt>(interrupt), static_cast<uint8_t>(rst)) ? 1 : 0;
}

}  // extern "C"
