// The number texts of listing rows and object records, against printf.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/numtext.h"

namespace {

// The expected text comes from the C library, so it is worked out independently of numtext; 32
// bytes hold the ten decimal digits of the largest value with room to spare.
std::string printed(const char* format, uint32_t value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

TEST(NumText, DecimalHasAtLeastFourDigitsAndGrowsBeyond)
{
    for (uint32_t value : {0u, 7u, 42u, 999u, 1000u, 9999u, 10000u, 10001u, 50203u, 99999u, 100000u,
                           999999u, 1000000u, 123456789u, 4294967295u}) {
        char buf[16];
        // The return value is the end of the digits, so the string is built from the pointer pair
        // and needs no terminating zero.
        char* end = numtext::dec4(buf, value);
        EXPECT_EQ(std::string(static_cast<char*>(buf), end), printed("%04u", value)) << value;
    }
}

TEST(NumText, HexHasFixedWidth)
{
    for (uint32_t value : {0x0u, 0x9u, 0xAu, 0x7Fu, 0xFFu, 0x1234u, 0xBEEFu, 0xFFFFu}) {
        char buf[8];
        EXPECT_EQ(std::string(static_cast<char*>(buf), numtext::hex4(buf, value)), printed("%04x", value)) << value;
        // Two digits hold one byte, so 0x1234 is masked to 0x34 on both sides.
        EXPECT_EQ(std::string(static_cast<char*>(buf), numtext::hex2(buf, value & 0xFFu)), printed("%02x", value & 0xFFu)) << value;
    }
}

}  // namespace
