#include "support/numtext.h"

namespace numtext {
static const char kHex[] = "0123456789abcdef";

char* hex2(char* out, unsigned value)
{
    out[0] = kHex[(value >> 4) & 0xF];
    out[1] = kHex[value & 0xF];
    return out + 2;
}

char* hex4(char* out, unsigned value)
{
    out[0] = kHex[(value >> 12) & 0xF];
    out[1] = kHex[(value >> 8) & 0xF];
    out[2] = kHex[(value >> 4) & 0xF];
    out[3] = kHex[value & 0xF];
    return out + 4;
}

char* dec4(char* out, uint32_t value)
{
    if (value < 10000) {  // the common case: exactly four digits
        out[0] = static_cast<char>('0' + value / 1000);
        out[1] = static_cast<char>('0' + value / 100 % 10);
        out[2] = static_cast<char>('0' + value / 10 % 10);
        out[3] = static_cast<char>('0' + value % 10);
        return out + 4;
    }
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < 4)
        digits[n++] = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}
}  // namespace numtext
