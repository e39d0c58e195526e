#pragma once

#include <cstdint>

// Small formatting helpers for the hot paths (listing rows, object records):
// they append to a caller's buffer and return the new end.
namespace numtext {
char* hex2(char* out, unsigned value);   // "%02x"
char* hex4(char* out, unsigned value);   // "%04x"
char* dec4(char* out, uint32_t value);   // "%04d" (more digits when needed)
}
