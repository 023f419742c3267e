#include "terminal/terminal.h"

#include <atomic>
#include <cstdio>

#ifdef _WIN32
#include <conio.h>
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace fictif::probe {
namespace {

std::atomic<bool> stop_requested{false};

// Alternate screen, cursor hidden; and their undoing.
const char kTakeOver[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
const char kGiveBack[] = "\x1b[?25h\x1b[?1049l";

void write_all(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

#ifdef _WIN32
BOOL WINAPI on_console_event(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        stop_requested = true;
        return TRUE;  // handled: the watch loop ends and restores the console
    }
    return FALSE;
}
#else
extern "C" void on_signal(int) { stop_requested = true; }
#endif

}  // namespace

#ifdef _WIN32
Terminal::Terminal()
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD in_mode = 0, out_mode = 0;
    if (!GetConsoleMode(in, &in_mode) || !GetConsoleMode(out, &out_mode)) return;
    input_mode_ = in_mode, output_mode_ = out_mode;
    SetConsoleMode(out, out_mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    SetConsoleMode(in, in_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    SetConsoleCtrlHandler(on_console_event, TRUE);
    ready_ = true;
    write_all(kTakeOver);
}

Terminal::~Terminal()
{
    if (!ready_) return;
    write_all(kGiveBack);
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), input_mode_);
    SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), output_mode_);
    SetConsoleCtrlHandler(on_console_event, FALSE);
}

std::optional<char> Terminal::key(int ms)
{
    for (int waited = 0; !stop_requested; waited += 10) {
        if (_kbhit()) {
            const int c = _getch();
            if (c == 0 || c == 0xE0) {  // a function or arrow key: its second code is no character
                _getch();
                continue;
            }
            return c == '\r' ? '\n' : static_cast<char>(c);
        }
        if (waited >= ms) break;
        Sleep(10);
    }
    return std::nullopt;
}
#else
struct Terminal::Saved {
    termios mode;
    struct sigaction interrupt, hangup, terminate;
};

Terminal::Terminal()
{
    termios mode;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &mode) != 0) return;
    saved_ = new Saved{mode, {}, {}, {}};
    // Keys one by one, unechoed; Ctrl-C still raises SIGINT, which ends the
    // loop rather than the process, so that the terminal is put back.
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &saved_->interrupt);
    sigaction(SIGHUP, &action, &saved_->hangup);
    sigaction(SIGTERM, &action, &saved_->terminate);
    ready_ = true;
    write_all(kTakeOver);
}

Terminal::~Terminal()
{
    if (!saved_) return;
    write_all(kGiveBack);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_->mode);
    sigaction(SIGINT, &saved_->interrupt, nullptr);
    sigaction(SIGHUP, &saved_->hangup, nullptr);
    sigaction(SIGTERM, &saved_->terminate, nullptr);
    delete saved_;
}

std::optional<char> Terminal::key(int ms)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (stop_requested || poll(&in, 1, ms) <= 0) return std::nullopt;  // a signal ends the wait early
    char c;
    if (read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
    if (c == 127) c = '\b';  // the Backspace key sends DEL
    if (c == '\r') c = '\n';
    return c;
}
#endif

bool Terminal::interrupted() { return stop_requested; }

void Terminal::draw(const std::string& screen)
{
    // Home, then each line with the rest of it cleared, then what is below.
    std::string out = "\x1b[H";
    std::size_t from = 0;
    for (std::size_t end; (end = screen.find('\n', from)) != std::string::npos; from = end + 1)
        out += screen.substr(from, end - from) + "\x1b[K\r\n";
    out += "\x1b[J";
    write_all(out);
}

}  // namespace fictif::probe
