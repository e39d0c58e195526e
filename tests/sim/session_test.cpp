// What a debugger drives: the CP/M environment (page zero, the command
// tail, the BDOS and BIOS console calls, the calls it does not provide),
// the console ports of a board, waiting for input, breakpoints, stepping
// and stepping over, and the SOD serial line.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "sim/Console.h"
#include "sim/Cpm.h"
#include "sim/Machine.h"
#include "sim/PortConsole.h"
#include "sim/SerialDecoder.h"
#include "sim/Session.h"

using sim::Cpm;
using sim::Machine;
using sim::Outcome;
using sim::Reason;
using sim::SystemCall;

namespace {

constexpr uint64_t LOTS = 1'000'000;

class TextHost : public sim::ConsoleHost {
public:
    void write(uint8_t character) override { output += static_cast<char>(character); }
    std::string output;
};

// A CP/M machine with a program at 0100H.
struct CpmRun {
    explicit CpmRun(std::initializer_list<uint8_t> program, std::vector<std::string> arguments = {})
        : console(&host), cpm(machine, console), session(machine, console, &cpm)
    {
        EXPECT_TRUE(cpm.install(arguments));
        uint16_t at = Cpm::PROGRAM_START;
        for (uint8_t b : program)
            machine.load(at++, b);
    }
    void text(uint16_t at, const std::string& bytes)
    {
        for (char ch : bytes)
            machine.load(at++, static_cast<uint8_t>(ch));
    }
    Machine machine;
    TextHost host;
    sim::Console console;
    Cpm cpm;
    sim::Session session;
};

std::string memoryText(const Machine& machine, uint16_t at, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += static_cast<char>(machine.read(static_cast<uint16_t>(at + i)));
    return text;
}

TEST(Cpm, PageZeroCommandTailAndFileControlBlocks)
{
    CpmRun run({}, {"b:file.txt", "*.c", "third"});
    const Machine& m = run.machine;
    EXPECT_EQ(m.read(0x0000), 0xC3);
    EXPECT_EQ(m.readWord(0x0001), Cpm::BIOS_BASE + 3);
    EXPECT_EQ(m.read(0x0005), 0xC3);
    EXPECT_EQ(m.readWord(0x0006), Cpm::BDOS_ENTRY);
    EXPECT_EQ(m.read(0x0080), 21);
    EXPECT_EQ(memoryText(m, 0x0081, 21), " B:FILE.TXT *.C THIRD");
    EXPECT_EQ(m.read(0x005C), 2) << "drive B:";
    EXPECT_EQ(memoryText(m, 0x005D, 11), "FILE    TXT");
    EXPECT_EQ(m.read(0x006C), 0);
    EXPECT_EQ(memoryText(m, 0x006D, 11), "????????C  ");
    EXPECT_EQ(m.registers().pc, 0x0100);
    EXPECT_EQ(m.registers().sp, Cpm::INITIAL_STACK);
    EXPECT_EQ(m.readWord(Cpm::INITIAL_STACK), 0x0000) << "RET ends the program";

    Machine machine;
    sim::Console console;
    Cpm cpm(machine, console);
    EXPECT_FALSE(cpm.install({std::string(127, 'x')})) << "128 characters with the blank";
    EXPECT_TRUE(cpm.install({std::string(126, 'x')}));
}

TEST(Cpm, PrintStringAndCharacterThenReturn)
{
    // MVI C,9; LXI D,0120H; CALL 5; MVI C,2; MVI E,'!'; CALL 5; RET
    CpmRun run({0x0E, 0x09, 0x11, 0x20, 0x01, 0xCD, 0x05, 0x00, 0x0E, 0x02, 0x1E, '!', 0xCD, 0x05, 0x00, 0xC9});
    run.text(0x0120, "Hi there$ignored");
    const Outcome outcome = run.session.run(LOTS);
    EXPECT_EQ(run.host.output, "Hi there!");
    EXPECT_EQ(outcome.reason, Reason::ENDED);
    EXPECT_EQ(outcome.call, SystemCall::BIOS) << "RET to 0000H: the warm boot";
    EXPECT_EQ(outcome.function, 1);
}

TEST(Cpm, SystemResetAndWarmBootEnd)
{
    CpmRun reset({0x0E, 0x00, 0xCD, 0x05, 0x00});  // MVI C,0; CALL 5
    Outcome outcome = reset.session.run(LOTS);
    EXPECT_EQ(outcome.reason, Reason::ENDED);
    EXPECT_EQ(outcome.call, SystemCall::BDOS);
    EXPECT_EQ(outcome.function, 0);

    CpmRun jump({0xC3, 0x00, 0x00});  // JMP 0
    EXPECT_EQ(jump.session.run(LOTS).reason, Reason::ENDED);
}

TEST(Cpm, ConsoleInputWaitsAndEchoes)
{
    // MVI C,1; CALL 5; MOV B,A; HLT
    CpmRun run({0x0E, 0x01, 0xCD, 0x05, 0x00, 0x47, 0x76});
    Outcome outcome = run.session.run(LOTS);
    EXPECT_EQ(outcome.reason, Reason::INPUT);
    EXPECT_EQ(run.machine.registers().pc, Cpm::BDOS_ENTRY) << "the call is made again on resuming";
    run.console.supply("x");
    outcome = run.session.run(LOTS);
    EXPECT_EQ(outcome.reason, Reason::HALTED);
    EXPECT_EQ(run.machine.registers().b, 'x');
    EXPECT_EQ(run.machine.registers().l, 'x');
    EXPECT_EQ(run.host.output, "x");
}

TEST(Cpm, ReadConsoleBufferEditsTheLine)
{
    // MVI C,10; LXI D,0200H; CALL 5; MVI C,1; CALL 5; HLT
    const std::initializer_list<uint8_t> program = {0x0E, 0x0A, 0x11, 0x00, 0x02, 0xCD, 0x05, 0x00,
                                                    0x0E, 0x01, 0xCD, 0x05, 0x00, 0x76};
    CpmRun run(program);
    run.machine.load(0x0200, 20);
    run.console.supply("ab\x7F");
    EXPECT_EQ(run.session.run(LOTS).reason, Reason::INPUT) << "half a line";
    run.console.supply("c\x01\n");  // LF ends the line like CR; ^A is kept
    EXPECT_EQ(run.session.run(LOTS).reason, Reason::INPUT) << "function 1 waits";
    EXPECT_EQ(run.machine.read(0x0201), 3);
    EXPECT_EQ(memoryText(run.machine, 0x0202, 3), "ac\x01");
    EXPECT_EQ(run.host.output, "ab\b \bc^A\r");

    // A full buffer ends the line; the rest is left for the next call.
    CpmRun full(program);
    full.machine.load(0x0200, 3);
    full.console.supply("abcde");
    EXPECT_EQ(full.session.run(LOTS).reason, Reason::HALTED);
    EXPECT_EQ(full.machine.read(0x0201), 3);
    EXPECT_EQ(full.machine.registers().a, 'd');

    // ^X takes the line back; ^C at its start is a warm boot.
    CpmRun erase(program);
    erase.machine.load(0x0200, 20);
    erase.console.supply("ab\x18z\r");
    erase.session.run(LOTS);
    EXPECT_EQ(erase.machine.read(0x0201), 1);
    EXPECT_EQ(erase.machine.read(0x0202), 'z');
    CpmRun stop(program);
    stop.machine.load(0x0200, 20);
    stop.console.supply("\x03");
    const Outcome outcome = stop.session.run(LOTS);
    EXPECT_EQ(outcome.reason, Reason::ENDED);
    EXPECT_EQ(stop.host.output, "^C");
}

TEST(Cpm, StatusDirectIoAndVersion)
{
    // MVI C,11; CALL 5; MOV D,A; MVI C,6; MVI E,0FFH; CALL 5; MOV C,A; HLT
    // (a call returns its byte in A and L, and clears B and H)
    const std::initializer_list<uint8_t> program = {0x0E, 0x0B, 0xCD, 0x05, 0x00, 0x57, 0x0E, 0x06,
                                                    0x1E, 0xFF, 0xCD, 0x05, 0x00, 0x4F, 0x76};
    CpmRun none(program);
    EXPECT_EQ(none.session.run(LOTS).reason, Reason::HALTED);
    EXPECT_EQ(none.machine.registers().d, 0x00);
    EXPECT_EQ(none.machine.registers().c, 0x00);
    CpmRun some(program);
    some.console.supply("q");
    some.session.run(LOTS);
    EXPECT_EQ(some.machine.registers().d, 0xFF);
    EXPECT_EQ(some.machine.registers().c, 'q');
    EXPECT_EQ(some.machine.registers().b, 0x00);
    EXPECT_EQ(some.host.output, "") << "function 6 does not echo";

    // MVI C,6; MVI E,'A'; CALL 5; MVI C,12; CALL 5; HLT
    CpmRun version({0x0E, 0x06, 0x1E, 'A', 0xCD, 0x05, 0x00, 0x0E, 0x0C, 0xCD, 0x05, 0x00, 0x76});
    version.session.run(LOTS);
    EXPECT_EQ(version.host.output, "A");
    EXPECT_EQ(version.machine.registers().hl(), 0x0022);
    EXPECT_EQ(version.machine.registers().a, 0x22);
}

TEST(Cpm, CallsNotProvidedAreNamed)
{
    // NOP; MVI C,15; CALL 5 (returns to 0106H)
    CpmRun open({0x00, 0x0E, 0x0F, 0xCD, 0x05, 0x00});
    const Outcome outcome = open.session.run(LOTS);
    EXPECT_EQ(outcome.reason, Reason::UNSUPPORTED);
    EXPECT_EQ(outcome.call, SystemCall::BDOS);
    EXPECT_EQ(outcome.function, 15);
    EXPECT_EQ(outcome.returnAddress, 0x0106);
    EXPECT_STREQ(sim::bdosFunctionName(15), "open file");
    EXPECT_EQ(sim::bdosFunctionName(38), nullptr);
    EXPECT_EQ(sim::bdosFunctionName(41), nullptr);

    // The BIOS through the address in 0001H: CONOUT (WBOOT + 9) prints C,
    // SELDSK (WBOOT + 24) is not provided.
    // MVI C,'Z'; LHLD 1; LXI D,9; DAD D; LXI D,0110H; PUSH D; PCHL
    // at 0110H: LHLD 1; LXI D,24; DAD D; PCHL
    CpmRun bios({0x0E, 'Z', 0x2A, 0x01, 0x00, 0x11, 0x09, 0x00, 0x19, 0x11, 0x10, 0x01, 0xD5, 0xE9});
    const uint8_t seldsk[] = {0x2A, 0x01, 0x00, 0x11, 0x18, 0x00, 0x19, 0xE9};
    for (uint16_t i = 0; i < sizeof seldsk; ++i)
        bios.machine.load(static_cast<uint16_t>(0x0110 + i), seldsk[i]);
    const Outcome bad = bios.session.run(LOTS);
    EXPECT_EQ(bios.host.output, "Z");
    EXPECT_EQ(bad.reason, Reason::UNSUPPORTED);
    EXPECT_EQ(bad.call, SystemCall::BIOS);
    EXPECT_EQ(bad.function, 9);
    EXPECT_STREQ(sim::biosEntryName(9), "SELDSK");
}

TEST(Cpm, APollingLoopWaitsForInput)
{
    // LOOP: MVI C,11; CALL 5; ORA A; JZ LOOP; HLT
    CpmRun run({0x0E, 0x0B, 0xCD, 0x05, 0x00, 0xB7, 0xCA, 0x00, 0x01, 0x76});
    EXPECT_EQ(run.session.run(LOTS).reason, Reason::INPUT);
    EXPECT_LT(run.machine.cycles(), 100 * 64u) << "found out within the first polls";
    run.console.supply("k");
    EXPECT_EQ(run.session.run(LOTS).reason, Reason::HALTED);

    // At the end of the input the host sees that nothing will come.
    CpmRun ended({0x0E, 0x0B, 0xCD, 0x05, 0x00, 0xB7, 0xCA, 0x00, 0x01, 0x76});
    ended.console.endInput();
    EXPECT_EQ(ended.session.run(LOTS).reason, Reason::INPUT);
    EXPECT_TRUE(ended.console.inputEnded());
}

TEST(Cpm, StepsAndBreakpointsAroundACall)
{
    // MVI C,2; MVI E,'.'; CALL 5; HLT
    CpmRun run({0x0E, 0x02, 0x1E, '.', 0xCD, 0x05, 0x00, 0x76});
    run.machine.setBreakpoint(0x0107);
    EXPECT_EQ(run.session.run(LOTS).reason, Reason::BREAKPOINT) << "at the return address of the call";
    EXPECT_EQ(run.host.output, ".");
    EXPECT_EQ(run.session.run(LOTS).reason, Reason::HALTED);

    // A call is three steps: CALL, the JMP at 0005H, the BDOS.
    CpmRun steps({0x0E, 0x02, 0x1E, '.', 0xCD, 0x05, 0x00, 0x76});
    for (uint16_t pc : std::vector<uint16_t>{0x0102, 0x0104, 0x0005, Cpm::BDOS_ENTRY, 0x0107}) {
        EXPECT_EQ(steps.session.step().reason, Reason::STEPPED);
        EXPECT_EQ(steps.machine.registers().pc, pc);
    }
    EXPECT_EQ(steps.machine.cycles(), 7 + 7 + 17 + 10 + 10u) << "the BDOS returns in the states of a RET";
    EXPECT_EQ(steps.cpm.describe(Cpm::BDOS_ENTRY), "BDOS 2");
    EXPECT_EQ(steps.cpm.describe(Cpm::BIOS_BASE + 12), "BIOS CONOUT");
}

// A program without CP/M: code at 0000H, the stack at 8000H.
struct Board {
    explicit Board(std::initializer_list<uint8_t> program) : console(&host), session(machine, console)
    {
        uint16_t at = 0;
        for (uint8_t b : program)
            machine.load(at++, b);
        sim::Registers r;
        r.sp = 0x8000;
        machine.setRegisters(r);
    }
    Machine machine;
    TextHost host;
    sim::Console console;
    sim::Session session;
};

TEST(Session, BreakpointsStopBeforeTheInstruction)
{
    // 0000: INR A; INR A; INR A; HLT
    Board board({0x3C, 0x3C, 0x3C, 0x76});
    board.machine.setBreakpoint(0x0002);
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::BREAKPOINT);
    EXPECT_EQ(board.machine.registers().pc, 0x0002);
    EXPECT_EQ(board.machine.registers().a, 2);
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::HALTED) << "continuing leaves the breakpoint";
    EXPECT_EQ(board.machine.registers().a, 3);

    // The budget: a run stops after about the states asked for.
    Board loop({0xC3, 0x00, 0x00});  // JMP 0
    EXPECT_EQ(loop.session.run(1000).reason, Reason::BUDGET);
    EXPECT_GE(loop.machine.cycles(), 1000u);
    EXPECT_LT(loop.machine.cycles(), 1010u);
}

TEST(Session, StepOverRunsTheWholeCall)
{
    // 0000: CALL 0010H; HLT.  0010: INR A; CPI 3; CC 0010H; RET: the
    // routine calls itself while A is below 3.
    Board board({0xCD, 0x10, 0x00, 0x76});
    const uint8_t routine[] = {0x3C, 0xFE, 0x03, 0xDC, 0x10, 0x00, 0xC9};
    for (uint16_t i = 0; i < sizeof routine; ++i)
        board.machine.load(static_cast<uint16_t>(0x0010 + i), routine[i]);
    Outcome outcome = board.session.stepOver(LOTS);
    EXPECT_EQ(outcome.reason, Reason::STEPPED);
    EXPECT_EQ(board.machine.registers().pc, 0x0003);
    EXPECT_EQ(board.machine.registers().a, 3) << "every recursion ran";
    EXPECT_EQ(board.machine.registers().sp, 0x8000);
    EXPECT_FALSE(board.machine.breakpoint(0x0003)) << "the step's own breakpoint is gone";

    // Not a call: one step.
    EXPECT_EQ(board.session.stepOver(LOTS).reason, Reason::HALTED);

    // Over the call of a routine to itself: the deeper call comes back to
    // the same address first, with a lower SP, and runs on.
    // 0000: CALL 0010H; HLT.  0010: DCR A; JZ 0018H; CALL 0010H; INR B; RET
    Board recursive({0xCD, 0x10, 0x00, 0x76});
    const uint8_t self[] = {0x3D, 0xCA, 0x18, 0x00, 0xCD, 0x10, 0x00, 0x04, 0xC9};
    for (uint16_t i = 0; i < sizeof self; ++i)
        recursive.machine.load(static_cast<uint16_t>(0x0010 + i), self[i]);
    sim::Registers r = recursive.machine.registers();
    r.a = 3;
    recursive.machine.setRegisters(r);
    recursive.machine.setBreakpoint(0x0014);
    ASSERT_EQ(recursive.session.run(LOTS).reason, Reason::BREAKPOINT);
    recursive.machine.setBreakpoint(0x0014, false);
    const uint16_t sp = recursive.machine.registers().sp;
    EXPECT_EQ(recursive.session.stepOver(LOTS).reason, Reason::STEPPED);
    EXPECT_EQ(recursive.machine.registers().pc, 0x0017);
    EXPECT_EQ(recursive.machine.registers().sp, sp);
    EXPECT_EQ(recursive.machine.registers().b, 1) << "the deeper call's INR B ran, this one's not yet";

    // A breakpoint inside the call ends the step over there.
    Board stopped({0xCD, 0x10, 0x00, 0x76});
    for (uint16_t i = 0; i < sizeof routine; ++i)
        stopped.machine.load(static_cast<uint16_t>(0x0010 + i), routine[i]);
    stopped.machine.setBreakpoint(0x0016);
    EXPECT_EQ(stopped.session.stepOver(LOTS).reason, Reason::BREAKPOINT);
    EXPECT_EQ(stopped.machine.registers().pc, 0x0016);
    EXPECT_FALSE(stopped.session.steppingOver());

    // A step over that needs more than its budget goes on with the next call.
    Board slow({0xCD, 0x10, 0x00, 0x76});
    const uint8_t spin[] = {0x3D, 0xC2, 0x10, 0x00, 0xC9};  // DCR A; JNZ 0010H; RET (256 rounds)
    for (uint16_t i = 0; i < sizeof spin; ++i)
        slow.machine.load(static_cast<uint16_t>(0x0010 + i), spin[i]);
    EXPECT_EQ(slow.session.stepOver(100).reason, Reason::BUDGET);
    EXPECT_TRUE(slow.session.steppingOver());
    while (slow.session.steppingOver())
        outcome = slow.session.stepOver(100);
    EXPECT_EQ(outcome.reason, Reason::STEPPED);
    EXPECT_EQ(slow.machine.registers().pc, 0x0003);

    // A routine that jumps back to the return address for ever, its own
    // return address still on the stack, passes it again and again deeper
    // than the call: the budget still ends the step over.
    // 0000: CALL 0010H; HLT.  0010: JMP 0003H
    Board back({0xCD, 0x10, 0x00, 0x76});
    const uint8_t jump[] = {0xC3, 0x03, 0x00};
    for (uint16_t i = 0; i < sizeof jump; ++i)
        back.machine.load(static_cast<uint16_t>(0x0010 + i), jump[i]);
    back.machine.load(0x0003, 0xC3);  // 0003: JMP 0010H
    back.machine.load(0x0004, 0x10);
    back.machine.load(0x0005, 0x00);
    EXPECT_EQ(back.session.stepOver(1000).reason, Reason::BUDGET);
    EXPECT_LT(back.machine.cycles(), 1100u);
    EXPECT_TRUE(back.session.steppingOver());
}

TEST(Session, UndefinedOpcodeOutsideCpm)
{
    Board board({0x00, 0xED});
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::UNDEFINED);
    EXPECT_EQ(board.machine.registers().pc, 0x0001);
}

TEST(PortConsole, StatusDataAndOtherPorts)
{
    // IN 11H; MOV B,A; IN 10H; OUT 10H; IN 42H; HLT
    Board board({0xDB, 0x11, 0x47, 0xDB, 0x10, 0xD3, 0x10, 0xDB, 0x42, 0x76});
    sim::PortConsole ports(board.machine, board.console, sim::ConsolePorts{});
    board.machine.attachPorts(&ports);
    board.console.supply("m");
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::HALTED);
    EXPECT_EQ(board.machine.registers().b, 0x03) << "RxRDY and TxRDY";
    EXPECT_EQ(board.host.output, "m");
    EXPECT_EQ(board.machine.registers().a, 0xFF) << "a port of nothing";

    // Ready bits that read 0 when ready, at other ports.
    Board low({0xDB, 0x00, 0x76});
    sim::ConsolePorts config;
    config.status = 0x00;
    config.data = 0x01;
    config.inputReady = 0x01;
    config.outputReady = 0x80;
    config.inputReadyLow = true;
    config.outputReadyLow = true;
    sim::PortConsole lowPorts(low.machine, low.console, config);
    low.machine.attachPorts(&lowPorts);
    low.session.run(LOTS);
    EXPECT_EQ(low.machine.registers().a, 0x01) << "nothing there, transmitter free";
}

TEST(PortConsole, PollingTheStatusPortWaitsForInput)
{
    // LOOP: IN 11H; ANI 02H; JZ LOOP; IN 10H; HLT
    Board board({0xDB, 0x11, 0xE6, 0x02, 0xCA, 0x00, 0x00, 0xDB, 0x10, 0x76});
    sim::PortConsole ports(board.machine, board.console, sim::ConsolePorts{});
    board.machine.attachPorts(&ports);
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::INPUT);
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::INPUT) << "resuming without input waits again";
    board.console.supply("\r\n");
    EXPECT_EQ(board.session.run(LOTS).reason, Reason::HALTED);
    EXPECT_EQ(board.machine.registers().a, '\r');
    EXPECT_FALSE(board.console.available()) << "CR LF arrives as one CR";
}

TEST(SerialDecoder, FramesOfTheSodLine)
{
    TextHost host;
    sim::Console console(&host);
    sim::SerialDecoder decoder(console, 100);
    // 'A' = 41H: start bit, then 1,0,0,0,0,0,1,0 (lowest first), stop bit.
    uint64_t t = 1000;
    const bool bits[] = {false, true, false, false, false, false, false, true, false, true};
    bool level = true;
    for (bool bit : bits) {
        if (bit != level)
            decoder.level(bit, t);
        level = bit;
        t += 103;  // a little slow: the samples in mid-bit still hit
    }
    decoder.advance(t + 500);
    EXPECT_EQ(host.output, "A");

    // A stop bit that is low: the frame is dropped.
    decoder.level(false, t + 1000);
    decoder.advance(t + 3000);
    decoder.level(true, t + 3000);
    decoder.advance(t + 5000);
    EXPECT_EQ(host.output, "A");
}

}  // namespace
