// The terminal on Windows: the console's input mode for the program, its
// key events read without waiting, pipes and files as standard input, and
// Ctrl+C / Ctrl+Break as the way into the command prompt.
#include "run/Terminal.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <deque>

namespace zrun {

namespace {

volatile LONG interrupted = 0;

BOOL WINAPI onControl(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        InterlockedExchange(&interrupted, 1);
        return TRUE;
    }
    return FALSE;
}

class WindowsTerminal : public Terminal {
public:
    WindowsTerminal() : input_(GetStdHandle(STD_INPUT_HANDLE))
    {
        const DWORD type = GetFileType(input_);
        console_ = type == FILE_TYPE_CHAR && GetConsoleMode(input_, &savedMode_) != 0;
        pipe_ = type == FILE_TYPE_PIPE;
        if (console_)
            SetConsoleCtrlHandler(onControl, TRUE);
    }
    ~WindowsTerminal() override { programMode(false); }

    void programMode(bool on) override
    {
        if (!console_ || on == inProgramMode_)
            return;
        inProgramMode_ = on;
        SetConsoleMode(input_, on ? savedMode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)
                                  : savedMode_);
    }

    int readNow() override
    {
        if (!pending_.empty()) {
            const int byte = pending_.front();
            pending_.pop_front();
            return byte;
        }
        if (console_)
            return readKey();
        if (pipe_) {
            const Peek peek = peekPipe();
            if (peek == Peek::ENDED)
                return END;
            if (peek == Peek::EMPTY)
                return NOTHING;
        }
        unsigned char byte;
        DWORD read = 0;
        if (!ReadFile(input_, &byte, 1, &read, nullptr) || read == 0)
            return END;
        return byte;
    }

    void wait(int milliseconds) override
    {
        const DWORD start = GetTickCount();
        for (;;) {
            if (!pending_.empty() || interrupted != 0)
                return;
            if (console_) {
                if (WaitForSingleObject(input_, milliseconds < 0 ? 50 : static_cast<DWORD>(milliseconds)) ==
                        WAIT_OBJECT_0 &&
                    keyWaiting())
                    return;
            } else if (pipe_) {
                if (peekPipe() != Peek::EMPTY)
                    return;
                Sleep(1);
            } else {
                return;  // a file: always something or its end
            }
            if (milliseconds >= 0 && GetTickCount() - start >= static_cast<DWORD>(milliseconds))
                return;
        }
    }

    Line readLine(std::string& line) override
    {
        if (!console_ || inProgramMode_)
            return Terminal::readLine(line);
        // The console edits the line itself.
        line.clear();
        wchar_t buffer[512];
        DWORD read = 0;
        if (!ReadConsoleW(input_, buffer, 512, &read, nullptr))
            return Line::END;
        if (interrupted != 0) {
            InterlockedExchange(&interrupted, 0);
            return Line::INTERRUPTED;
        }
        if (read == 0)
            return Line::END;
        for (DWORD i = 0; i < read; ++i)
            if (buffer[i] != L'\r' && buffer[i] != L'\n')
                line += buffer[i] < 0x80 ? static_cast<char>(buffer[i]) : '?';
        return Line::READ;
    }

    bool takeInterrupt() override { return InterlockedExchange(&interrupted, 0) != 0; }

private:
    enum class Peek { READY, EMPTY, ENDED };
    // Whether the pipe holds bytes.  Where the system cannot tell (Wine's
    // pipes), it is read like a file, byte by byte as the bytes come.
    Peek peekPipe()
    {
        DWORD available = 0;
        if (PeekNamedPipe(input_, nullptr, 0, nullptr, &available, nullptr))
            return available != 0 ? Peek::READY : Peek::EMPTY;
        return GetLastError() == ERROR_BROKEN_PIPE ? Peek::ENDED : Peek::READY;
    }

    // Whether a key event with a character is waiting; other events are
    // taken away.
    bool keyWaiting()
    {
        INPUT_RECORD record;
        DWORD count = 0;
        while (PeekConsoleInputW(input_, &record, 1, &count) && count == 1) {
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
                record.Event.KeyEvent.uChar.UnicodeChar != 0)
                return true;
            ReadConsoleInputW(input_, &record, 1, &count);
        }
        return false;
    }

    int readKey()
    {
        if (!keyWaiting())
            return NOTHING;
        INPUT_RECORD record;
        DWORD count = 0;
        ReadConsoleInputW(input_, &record, 1, &count);
        const wchar_t ch = record.Event.KeyEvent.uChar.UnicodeChar;
        const int byte = ch < 0x100 ? static_cast<int>(ch) : '?';
        for (WORD i = 1; i < record.Event.KeyEvent.wRepeatCount; ++i)
            pending_.push_back(byte);
        return byte;
    }

    HANDLE input_;
    bool console_ = false;
    bool pipe_ = false;
    bool inProgramMode_ = false;
    DWORD savedMode_ = 0;
    std::deque<int> pending_;
};

}  // namespace

std::unique_ptr<Terminal> openTerminal()
{
    return std::make_unique<WindowsTerminal>();
}

}  // namespace zrun
