#include "sim/Session.h"

#include <algorithm>
#include <limits>

namespace sim {

namespace {

Outcome outcome(Reason reason)
{
    Outcome result;
    result.reason = reason;
    return result;
}

// CALL, a conditional call or an RST: the instructions that step over runs
// through; 0 for any other opcode, else the instruction's length.
unsigned callLength(uint8_t op)
{
    if (op == 0xCD || (op & 0xC7) == 0xC4)
        return 3;
    return (op & 0xC7) == 0xC7 ? 1 : 0;
}

}  // namespace

Outcome Session::systemCall()
{
    if (cpm_ == nullptr || !cpm_->isEntry(machine_.registers().pc))
        return outcome(Reason::UNDEFINED);
    return cpm_->call();
}

Outcome Session::runFor(uint64_t budget)
{
    const uint64_t start = machine_.cycles();
    const uint64_t end =
        budget > std::numeric_limits<uint64_t>::max() - start ? std::numeric_limits<uint64_t>::max() : start + budget;
    console_.clearWaiting();
    for (;;) {
        const uint64_t now = machine_.cycles();
        if (now >= end && now != start)
            return outcome(Reason::BUDGET);
        switch (machine_.run(end - now)) {
        case Stop::BUDGET:
            return outcome(Reason::BUDGET);
        case Stop::BREAKPOINT:
            return outcome(Reason::BREAKPOINT);
        case Stop::HALTED:
            return outcome(Reason::HALTED);
        case Stop::REQUESTED:
            if (console_.waiting()) {
                console_.clearWaiting();
                return outcome(Reason::INPUT);
            }
            return outcome(Reason::STOPPED);
        case Stop::UNDEFINED: {
            const Outcome result = systemCall();
            if (result.reason != Reason::STEPPED)
                return result;
            if (machine_.breakpoint(machine_.registers().pc))
                return outcome(Reason::BREAKPOINT);
            break;
        }
        case Stop::STEPPED:
        case Stop::INTERRUPT:
            break;
        }
    }
}

Outcome Session::run(uint64_t budget)
{
    over_ = false;
    return runFor(budget);
}

Outcome Session::step()
{
    over_ = false;
    switch (machine_.step()) {
    case Stop::INTERRUPT: {
        Outcome result = outcome(Reason::STEPPED);
        result.interrupt = true;
        return result;
    }
    case Stop::HALTED:
        return outcome(Reason::HALTED);
    case Stop::UNDEFINED:
        return systemCall();
    default:
        // The instruction polled for input in a loop (the console ports).
        if (console_.waiting()) {
            console_.clearWaiting();
            return outcome(Reason::INPUT);
        }
        return outcome(Reason::STEPPED);
    }
}

Outcome Session::stepOver(uint64_t budget)
{
    if (!over_) {
        const Registers& registers = machine_.registers();
        const unsigned length = callLength(machine_.read(registers.pc));
        if (length == 0 || machine_.halted())
            return step();
        over_ = true;
        overTarget_ = static_cast<uint16_t>(registers.pc + length);
        overStack_ = registers.sp;
    }
    const bool userBreakpoint = machine_.breakpoint(overTarget_);
    machine_.setBreakpoint(overTarget_);
    // The budget is that of the whole call to stepOver, however often a
    // deeper call passes the return address (a routine that jumps back to
    // it, say, with its own return address still on the stack).
    const uint64_t now = machine_.cycles();
    const uint64_t end = budget > std::numeric_limits<uint64_t>::max() - now ? std::numeric_limits<uint64_t>::max()
                                                                             : now + budget;
    Outcome result;
    for (;;) {
        result = runFor(end - std::min(machine_.cycles(), end));
        if (result.reason == Reason::BREAKPOINT && machine_.registers().pc == overTarget_) {
            // The call has returned, or a deeper call of the same code
            // reached the return address.
            if (machine_.registers().sp >= overStack_) {
                result.reason = Reason::STEPPED;
            } else if (!userBreakpoint) {
                if (machine_.cycles() < end)
                    continue;
                result.reason = Reason::BUDGET;
            }
        }
        break;
    }
    if (!userBreakpoint)
        machine_.setBreakpoint(overTarget_, false);
    if (result.reason != Reason::BUDGET)
        over_ = false;
    return result;
}

}  // namespace sim
