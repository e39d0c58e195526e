// The replaceable function that delivers the characters of the current text.
#pragma once

#include <cstdint>

class Scanner;

// Returns the next character of the current text, or 0 at the end of a line.
using CharSource = uint8_t (*)(Scanner&);

// Reads the text line by line: a newline and the terminating NUL are both 0.
uint8_t lineCharSource(Scanner& scanner);
// As lineCharSource; at the terminating NUL of an expansion buffer it also
// returns to the character source that was active before the expansion.
uint8_t expansionCharSource(Scanner& scanner);
