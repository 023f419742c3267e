// The watch command's terminal: raw keys, redraws, and the restore on exit.
#include "terminal/terminal.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "terminal/console_stream.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace fictif::probe {
namespace {

std::atomic<bool> stop_requested{false};

// The lines of `screen`, without their "\n".
std::vector<std::string> lines_of(const std::string& screen)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = screen.find('\n', from)) != std::string::npos; from = end + 1)
        lines.push_back(screen.substr(from, end - from));
    if (from < screen.size()) lines.push_back(screen.substr(from));
    return lines;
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

// Alternate screen, cursor hidden; and their undoing.
const char kTakeOver[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
const char kGiveBack[] = "\x1b[?25h\x1b[?1049l";

void write_all(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// The first `columns` characters of a UTF-8 line.
std::string cut(const std::string& line, int columns)
{
    int seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 && seen++ == columns) return line.substr(0, i);
    return line;
}
#endif

}  // namespace

#ifdef _WIN32
Terminal::Terminal()
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE), out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD in_mode = 0, out_mode = 0;
    if (!GetConsoleMode(in, &in_mode) || !GetConsoleMode(out, &out_mode)) return;
    // A screen buffer of its own, as the VT alternate screen: the one shown
    // before comes back as it was.
    const HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE || !SetConsoleActiveScreenBuffer(screen)) {
        if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
        return;
    }
    input_ = in, screen_ = screen, shown_before_ = out, input_mode_ = in_mode;
    CONSOLE_CURSOR_INFO cursor{1, FALSE};
    SetConsoleCursorInfo(screen, &cursor);
    // Key events one by one, unechoed; Ctrl-C still reaches the handler,
    // which ends the loop rather than the process.
    SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    ready_ = true;
}

Terminal::~Terminal()
{
    if (!ready_) return;
    // Blank, with the cursor home: a console that shows the same terminal
    // for every buffer (Wine's on a Unix terminal) is left clean to write on.
    const HANDLE screen = static_cast<HANDLE>(screen_);
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        DWORD done = 0;
        FillConsoleOutputCharacterW(screen, L' ', static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y), COORD{0, 0}, &done);
        SetConsoleCursorPosition(screen, COORD{0, 0});
    }
    SetConsoleActiveScreenBuffer(static_cast<HANDLE>(shown_before_));
    CloseHandle(screen);
    SetConsoleMode(static_cast<HANDLE>(input_), input_mode_);
    SetConsoleCtrlHandler(on_console_event, FALSE);
}

Terminal::Size Terminal::size() const
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!screen_ || !GetConsoleScreenBufferInfo(static_cast<HANDLE>(screen_), &info)) return {};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

std::optional<char> Terminal::key(int ms)
{
    const HANDLE in = static_cast<HANDLE>(input_);
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms > 0 ? ms : 0);
    while (!stop_requested) {
        const ULONGLONG now = GetTickCount64();
        // In slices, so that Ctrl-C ends the wait soon.
        const DWORD slice = now >= end ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(end - now, 50));
        if (WaitForSingleObject(in, slice) != WAIT_OBJECT_0) {
            if (now >= end) break;
            continue;
        }
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(in, &record, 1, &read) || read == 0) break;
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        if (k.wVirtualKeyCode == VK_RETURN) return '\n';
        if (k.wVirtualKeyCode == VK_BACK) return '\b';
        if (k.wVirtualKeyCode == VK_ESCAPE) return 27;
        const wchar_t c = k.uChar.UnicodeChar;
        if (c >= 32 && c < 127) return static_cast<char>(c);
    }
    return std::nullopt;
}

void Terminal::draw(const std::string& screen)
{
    const HANDLE out = static_cast<HANDLE>(screen_);
    const Size shown = size();
    // The window's place in its buffer, which may be larger than it.
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out, &info);
    const SHORT left = info.srWindow.Left, top = info.srWindow.Top;
    const std::vector<std::string> lines = lines_of(screen);
    // Each row written in place and blanked after its text: nothing moves
    // the cursor, so nothing wraps or scrolls.
    for (int row = 0; row < shown.rows; ++row) {
        std::wstring text = row < static_cast<int>(lines.size()) ? utf16_from_utf8(lines[static_cast<std::size_t>(row)]) : L"";
        if (text.size() > static_cast<std::size_t>(shown.columns)) text.resize(static_cast<std::size_t>(shown.columns));
        const COORD at{left, static_cast<SHORT>(top + row)};
        DWORD done = 0;
        if (!text.empty()) WriteConsoleOutputCharacterW(out, text.data(), static_cast<DWORD>(text.size()), at, &done);
        const COORD rest{static_cast<SHORT>(left + static_cast<SHORT>(text.size())), static_cast<SHORT>(top + row)};
        FillConsoleOutputCharacterW(out, L' ', static_cast<DWORD>(shown.columns) - static_cast<DWORD>(text.size()), rest, &done);
    }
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

Terminal::Size Terminal::size() const
{
    winsize w{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0 || w.ws_col == 0 || w.ws_row == 0) return {};
    return {w.ws_col, w.ws_row};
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

void Terminal::draw(const std::string& screen)
{
    // Home, then each line with the rest of it cleared, then what is below.
    // A line as wide as the terminal would wrap: the last column stays free.
    const Size shown = size();
    const std::vector<std::string> lines = lines_of(screen);
    std::string out = "\x1b[H";
    for (std::size_t row = 0; row < lines.size() && row < static_cast<std::size_t>(shown.rows); ++row)
        out += (row ? "\r\n" : "") + cut(lines[row], shown.columns - 1) + "\x1b[K";
    out += "\x1b[J";
    write_all(out);
}
#endif

bool Terminal::interrupted() { return stop_requested; }

}  // namespace fictif::probe
