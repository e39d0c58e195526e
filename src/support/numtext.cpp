#include "support/numtext.h"

#include <array>
#include <cstring>

namespace numtext {

// "00" to "ff": the two hex digits of each byte.
static constexpr std::array<char, 512> kHexPairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<char, 512> t{};
    for (int i = 0; i < 256; ++i) {
        t[static_cast<size_t>(2 * i)] = digits[i >> 4];
        t[static_cast<size_t>(2 * i + 1)] = digits[i & 0xF];
    }
    return t;
}();

// "00" to "99": two decimal digits at a time.
static constexpr std::array<char, 200> kDecimalPairs = [] {
    std::array<char, 200> t{};
    for (int i = 0; i < 100; ++i) {
        t[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        t[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return t;
}();

char* hex2(char* out, unsigned value)
{
    std::memcpy(out, &kHexPairs[2 * (value & 0xFF)], 2);
    return out + 2;
}

char* hex4(char* out, unsigned value)
{
    std::memcpy(out, &kHexPairs[2 * ((value >> 8) & 0xFF)], 2);
    std::memcpy(out + 2, &kHexPairs[2 * (value & 0xFF)], 2);
    return out + 4;
}

char* dec4(char* out, uint32_t value)
{
    int digits = 4;
    for (uint64_t limit = 10000; value >= limit; limit *= 10)
        ++digits;
    // From the last digit back, two at a time; zeros in front up to four.
    char* const end = out + digits;
    char* p = end;
    while (value >= 100) {
        p -= 2;
        std::memcpy(p, &kDecimalPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    if (value >= 10) {
        p -= 2;
        std::memcpy(p, &kDecimalPairs[2 * value], 2);
    } else {
        *--p = static_cast<char>('0' + value);
    }
    while (p > out)
        *--p = '0';
    return end;
}
}  // namespace numtext
