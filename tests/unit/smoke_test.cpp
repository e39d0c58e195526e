/*
 * Runs the whole assembler on one small source and compares the hex output exactly.
 */
#include <gtest/gtest.h>

#include "harness.h"

TEST(WholeRun, AssemblesASmallProgramToIntelHex)
{
    auto r = test::run({{"prog.a85", "        ORG 100H\n        MVI A,1\n        RET\n"}}, {"prog"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.files["prog.hex"], ":030100003e01c9f4\r\n:00000001ff\r\n");
}
