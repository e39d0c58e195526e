// The simulator on arbitrary bytes: the input fills memory (from 0000H, or
// from 0100H under CP/M) and serves the I/O ports and the console, and the
// machine runs a bounded number of states in runs, steps and steps over,
// with interrupts raised along the way.  It must neither crash nor hang,
// and the flag register must keep its fixed bits.
//
// Input: byte 0 the set-up (bit 0 the 8085, bit 1 CP/M, bit 2 the console
// ports, bit 3 a breakpoint at the address in bytes 1-2, bits 4-7 which
// interrupts are raised), bytes 1-2 an address, bytes 3-4 the length of
// the memory part; then the memory part; the rest are the bytes that IN
// reads (in turn) and the console's input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/Console.h"
#include "sim/Cpm.h"
#include "sim/Machine.h"
#include "sim/PortConsole.h"
#include "sim/Session.h"
#include "sim/disassembler.h"

namespace {

constexpr uint64_t STATES = 400000;

class Host : public sim::ConsoleHost, public sim::Ports {
public:
    explicit Host(std::string_view input) : input_(input) {}
    void write(uint8_t) override { ++written; }
    uint8_t in(uint8_t port) override
    {
        if (input_.empty())
            return port;
        return static_cast<uint8_t>(input_[next_++ % input_.size()]);
    }
    void out(uint8_t, uint8_t) override {}
    size_t written = 0;

private:
    std::string_view input_;
    size_t next_ = 0;
};

void checkFlags(const sim::Machine& machine)
{
    if ((machine.registers().f & 0x2A) != 0x02)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    const uint8_t setup = data[0];
    const auto address = static_cast<uint16_t>(data[1] | data[2] << 8);
    const size_t length = std::min<size_t>(static_cast<size_t>(data[3] | data[4] << 8), size - 5);
    const std::string_view memory(reinterpret_cast<const char*>(data) + 5, length);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 5 + length, size - 5 - length);

    sim::Machine machine((setup & 1) != 0 ? sim::Cpu::I8085 : sim::Cpu::I8080);
    Host host(rest);
    sim::Console console(&host);
    console.supply(rest);
    console.endInput();
    sim::Cpm cpm(machine, console);
    const bool cpmMode = (setup & 2) != 0;
    if (cpmMode && !cpm.install({"fuzz", "a:b.c"}))
        std::abort();
    const uint16_t base = cpmMode ? sim::Cpm::PROGRAM_START : 0;
    for (size_t i = 0; i < memory.size() && base + i < 0x10000; ++i)
        machine.load(static_cast<uint16_t>(base + i), static_cast<uint8_t>(memory[i]));
    sim::PortConsole ports(machine, console, sim::ConsolePorts{}, &host);
    machine.attachPorts((setup & 4) != 0 ? static_cast<sim::Ports*>(&ports) : &host);
    if ((setup & 8) != 0)
        machine.setBreakpoint(address);
    machine.setReadOnly(0xF000, 0xF0FF);
    sim::Session session(machine, console, cpmMode ? &cpm : nullptr);

    for (int round = 0; round < 64 && machine.cycles() < STATES; ++round) {
        const unsigned pick = static_cast<unsigned>(round) % 8;
        if ((setup >> 4 & 1) != 0 && pick == 1)
            machine.raise(sim::Interrupt::INTR, static_cast<uint8_t>(round));
        if ((setup >> 5 & 1) != 0 && pick == 2)
            machine.raise(sim::Interrupt::TRAP);
        if ((setup >> 6 & 1) != 0 && pick == 3)
            machine.raise(sim::Interrupt::RST7_5);
        if ((setup >> 7 & 1) != 0 && pick == 4) {
            machine.raise(sim::Interrupt::RST6_5);
            machine.raise(sim::Interrupt::RST5_5);
        }
        (void)sim::disassemble(machine, machine.registers().pc);
        sim::Outcome outcome;
        if (pick == 5)
            outcome = session.step();
        else if (pick == 6)
            outcome = session.stepOver(STATES / 64);
        else
            outcome = session.run(STATES / 16);
        checkFlags(machine);
        if (outcome.reason == sim::Reason::ENDED || outcome.reason == sim::Reason::UNSUPPORTED ||
            outcome.reason == sim::Reason::UNDEFINED)
            break;
        if (outcome.reason == sim::Reason::HALTED && !machine.interruptsEnabled() &&
            machine.cpu() == sim::Cpu::I8080)
            break;
    }
    return 0;
}
