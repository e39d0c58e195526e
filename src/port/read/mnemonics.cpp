// The directives that switch the instruction mnemonics (.Z80, .8080,
// Z80SYNTAX ON): the statements after one are read in the set it selects,
// in assembly order, included files and expansions alike.
#include "port/messages.h"
#include "port/read/reader.h"
#include "port/zilog/zilog.h"

namespace port {

void Reader::switchMnemonics(Meaning m, const Fields& f, const SrcLine& l, int out, bool top)
{
    const std::string operand = trim(joinTokens(f.operands));
    const auto set = switchedMnemonics(m, operand, d_);
    if (!set) {
        std::string names;
        for (const auto& named : d_.mnemonicOperands)
            names += (names.empty() ? "" : ", ") + named.first;
        refuse(out, l, formatted(msg::MNEMONICS_NOT_NAMED, f.op.c_str(), names.c_str()));
        return;
    }
    if (m != Meaning::NamedMnemonics && !operand.empty()) {
        refuse(out, l, formatted(msg::AFTER_DIRECTIVE, operand.c_str(), f.op.c_str()));
        return;
    }
    if (refusedUnderCondition(out, l, f.op))
        return;
    mnemonics_ = *set;
    // A label there still takes the address.
    if (!f.label.empty())
        label(f, l, out);
    comment(out, l, top);
}

}  // namespace port
