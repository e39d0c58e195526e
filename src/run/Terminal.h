// What zavro-run needs from the system for its console: standard input as
// the program's keyboard (read without waiting, or waited for), the modes
// of a terminal, Ctrl-C, and the two output streams.  One implementation
// per system (Terminal_posix.cpp, Terminal_windows.cpp); the output streams
// are written the same way on both (Terminal.cpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zrun {

class Terminal {
public:
    static constexpr int NOTHING = -1;  // readNow(): no byte there now
    static constexpr int END = -2;      // readNow(): the input has ended

    enum class Line { READ, END, INTERRUPTED };

    virtual ~Terminal() = default;

    // While the program runs, a terminal hands over each key at once and
    // shows nothing itself (the program echoes what it wants); outside it
    // edits lines as usual.
    virtual void programMode(bool on) = 0;
    // The next byte of standard input, without waiting: 0-255, NOTHING or END.
    virtual int readNow() = 0;
    // Waits until standard input has a byte or has ended, for at most
    // `milliseconds` (no limit when negative); an interrupt ends the wait.
    virtual void wait(int milliseconds) = 0;
    // A line for the command prompt, without its line end.
    virtual Line readLine(std::string& line);
    // Ctrl-C (or Ctrl+Break) at the terminal since the last call.  Where
    // standard input is not a terminal, Ctrl-C ends the process instead.
    virtual bool takeInterrupt() = 0;
    // Writes to standard output or standard error; false when it fails.
    bool write(bool error, std::string_view text);
};

// The terminal of this process.
std::unique_ptr<Terminal> openTerminal();

}  // namespace zrun
