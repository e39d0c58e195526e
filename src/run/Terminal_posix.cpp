// The terminal on POSIX systems: termios for the program's mode, poll()
// for input without waiting, SIGINT as the way into the command prompt.
#include "run/Terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zrun {

namespace {

volatile sig_atomic_t interrupted = 0;
// The terminal's settings before the program's mode, restored whenever the
// process leaves that mode: at the prompt, at exit, on a signal that ends
// or suspends the process.
struct termios saved;
volatile sig_atomic_t inProgramMode = 0;

void restoreTerminal()
{
    if (inProgramMode != 0)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void applyProgramMode()
{
    struct termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void onInterrupt(int)
{
    interrupted = 1;
}

void onEnd(int signal)
{
    restoreTerminal();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void onStop(int)
{
    restoreTerminal();
    ::signal(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    // Continued: back into the program's mode.
    ::signal(SIGTSTP, onStop);
    if (inProgramMode != 0)
        applyProgramMode();
}

void install(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for input ends on Ctrl-C
    sigaction(signal, &action, nullptr);
}

class PosixTerminal : public Terminal {
public:
    PosixTerminal() : interactive_(isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0)
    {
        if (!interactive_)
            return;
        install(SIGINT, onInterrupt);
        install(SIGTERM, onEnd);
        install(SIGHUP, onEnd);
        install(SIGQUIT, onEnd);
        install(SIGTSTP, onStop);
        std::atexit(restoreTerminal);
    }
    ~PosixTerminal() override
    {
        restoreTerminal();
        inProgramMode = 0;
    }

    void programMode(bool on) override
    {
        if (!interactive_ || (inProgramMode != 0) == on)
            return;
        if (on) {
            inProgramMode = 1;
            applyProgramMode();
        } else {
            restoreTerminal();
            inProgramMode = 0;
        }
    }

    int readNow() override
    {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, 0) <= 0)
            return NOTHING;
        unsigned char byte;
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            return NOTHING;
        return END;
    }

    void wait(int milliseconds) override
    {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        poll(&input, 1, milliseconds);
    }

    bool takeInterrupt() override
    {
        const bool was = interrupted != 0;
        interrupted = 0;
        return was;
    }

private:
    bool interactive_;
};

}  // namespace

std::unique_ptr<Terminal> openTerminal()
{
    return std::make_unique<PosixTerminal>();
}

}  // namespace zrun
