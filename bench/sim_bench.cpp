// The simulator's speed: instructions per second of the 8080 on a tight
// loop and on the 8080EXM exerciser (under the CP/M environment, its
// output checked), each the best of a few runs on one core.
//
//     sim_bench [path/to/8080EXM.COM]
//
// Without the exerciser's file the second figure is left out.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/Console.h"
#include "sim/Cpm.h"
#include "sim/Machine.h"
#include "sim/Session.h"

#ifndef ZAVRO_EXERCISER
#define ZAVRO_EXERCISER "../shared/corpus/8080exm/8080EXM.COM"
#endif

namespace {

struct Figure {
    double seconds;
    uint64_t instructions;
    uint64_t states;
};

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A loop of register, memory and stack work such as programs spend their
// time in: 16-bit additions, loads and stores through HL, a compare and a
// conditional jump, a call and a return.
//
//   0000  LXI SP,8000H      LXI H,4000H     LXI D,0001H     MVI B,0
//   LOOP: MOV A,M  ADD E  MOV M,A  INX H  DAD D  XCHG  XCHG
//         CALL SUB  DCR B  JNZ LOOP  JMP 0000H
//   SUB:  CPI 80H  RC  INR C  RET
const std::vector<uint8_t> TIGHT_LOOP = {
    0x31, 0x00, 0x80, 0x21, 0x00, 0x40, 0x11, 0x01, 0x00, 0x06, 0x00,  // 0000
    0x7E, 0x83, 0x77, 0x23, 0x19, 0xEB, 0xEB,                          // 000B LOOP
    0xCD, 0x1C, 0x00, 0x05, 0xC2, 0x0B, 0x00, 0xC3, 0x00, 0x00,        // 0012
    0xFE, 0x80, 0xD8, 0x0C, 0xC9,                                      // 001C SUB
};

Figure tightLoop(uint64_t states)
{
    sim::Machine machine(sim::Cpu::I8080);
    for (size_t i = 0; i < TIGHT_LOOP.size(); ++i)
        machine.load(static_cast<uint16_t>(i), TIGHT_LOOP[i]);
    const double start = now();
    machine.run(states);
    return Figure{now() - start, machine.instructions(), machine.cycles()};
}

// The exerciser's console output, kept to check it.
class Collect : public sim::ConsoleHost {
public:
    void write(uint8_t character) override { text += static_cast<char>(character); }
    std::string text;
};

bool exerciser(const std::vector<uint8_t>& program, Figure& figure)
{
    sim::Machine machine(sim::Cpu::I8080);
    Collect host;
    sim::Console console(&host);
    sim::Cpm cpm(machine, console);
    cpm.install({});
    for (size_t i = 0; i < program.size(); ++i)
        machine.load(static_cast<uint16_t>(sim::Cpm::PROGRAM_START + i), program[i]);
    sim::Session session(machine, console, &cpm);
    const double start = now();
    sim::Outcome outcome;
    do
        outcome = session.run(1u << 24);
    while (outcome.reason == sim::Reason::BUDGET);
    figure = Figure{now() - start, machine.instructions(), machine.cycles()};
    size_t passes = 0;
    for (size_t at = host.text.find("PASS!"); at != std::string::npos; at = host.text.find("PASS!", at + 1))
        ++passes;
    return outcome.reason == sim::Reason::ENDED && passes == 25 && host.text.find("ERROR") == std::string::npos;
}

void print(const char* what, const Figure& f)
{
    std::printf("%-26s %8.3f s %14llu instructions %15llu states %8.1f M instructions/s %8.1f MHz\n", what,
                f.seconds, static_cast<unsigned long long>(f.instructions), static_cast<unsigned long long>(f.states),
                static_cast<double>(f.instructions) / f.seconds / 1e6, static_cast<double>(f.states) / f.seconds / 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    Figure best{1e9, 0, 0};
    for (int i = 0; i < 5; ++i) {
        const Figure f = tightLoop(4'000'000'000ull);
        if (f.seconds < best.seconds)
            best = f;
    }
    print("tight loop (best of 5)", best);

    std::ifstream in(argc > 1 ? argv[1] : ZAVRO_EXERCISER, std::ios::binary);
    if (!in) {
        std::printf("8080EXM: %s is absent, not measured\n", argc > 1 ? argv[1] : ZAVRO_EXERCISER);
        return 0;
    }
    const std::vector<uint8_t> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Figure exm{1e9, 0, 0};
    for (int i = 0; i < 3; ++i) {
        Figure f;
        if (!exerciser(program, f)) {
            std::printf("8080EXM did not pass all its tests\n");
            return 1;
        }
        if (f.seconds < exm.seconds)
            exm = f;
    }
    print("8080EXM (best of 3)", exm);
    return 0;
}
