// The fuzz target's input names its dialect by a fixed id (fuzz/port_input.h),
// so that a dialect added to the registry changes no kept seed or regression.
#include <gtest/gtest.h>

#include <set>

#include "port/dialects/registry.h"
#include "port_input.h"

namespace {

TEST(PortFuzzIds, EveryDialectHasOneIdThatNeverMoves)
{
    std::set<const port::Dialect*> reached;
    for (unsigned b = 0; b < 256; ++b)
        if (const port::Dialect* d = fuzz::dialectOfId(static_cast<uint8_t>(b)))
            reached.insert(d);
    EXPECT_EQ(reached.size(), port::allDialects().size());
    // The ids the seeds and regressions were kept with; the high four bits
    // of the byte are free.
    const struct {
        uint8_t first;
        const char* dialect;
    } kept[] = {{0x00, "asm80"}, {0x01, "cpm"}, {0x02, "m80"}, {0x03, "z80asm"}, {0x04, "zmac"},
                {0x05, "as"},    {0x06, "webide"}, {0x07, "tasm"}, {0x97, "tasm"}};
    for (const auto& k : kept) {
        ASSERT_NE(fuzz::dialectOfId(k.first), nullptr) << k.dialect;
        EXPECT_EQ(fuzz::dialectOfId(k.first)->name, k.dialect);
    }
    EXPECT_EQ(fuzz::dialectOfId(0x0F), nullptr);
    EXPECT_EQ(fuzz::dialectOfId(0xFF), nullptr);
}

}  // namespace
