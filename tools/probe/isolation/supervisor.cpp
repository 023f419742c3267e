// Runs a worker process, gathers its reports, and ends it when it stops answering.
#include "isolation/supervisor.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "dynamic_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// POSIX leaves this declaration to the program. It goes to posix_spawn so that the worker has the
// probe's environment.
extern char** environ;
#endif

namespace fictif::probe {
namespace {

using Clock = std::chrono::steady_clock;

// A worker whose watchdog has fallen silent this long past the call limit
// is ended from outside.
constexpr double kSilenceGraceSeconds = 5.0;
// Until its watchdog first reports, the worker is starting, which on a
// loaded machine, and under Wine, may take many seconds. That is no fault
// of the driver's: the watchdog runs before the driver is loaded.
constexpr double kStartSeconds = 60.0;
#ifdef _WIN32
// How many times a start that Windows refused is tried again.
constexpr int kStartRetries = 3;
#endif

// Ctrl-C reaches the worker as well as the probe: the worker decides what
// it means (watch quits and puts the terminal back), and the probe, like a
// shell waiting for its child, ends as the worker did instead of dying
// first. An interrupted worker is no fault of the driver's.
constexpr int kExitInterrupted = 130;
#ifdef _WIN32
BOOL WINAPI outlive_ctrl_c(DWORD event) { return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT; }
// The status of a process ended by the default Ctrl-C handling. It lies above 0xC0000000, so it
// has to be told apart before the crash test.
constexpr DWORD kControlCExit = 0xC000013A;
#endif

// Splits the bytes read into lines and keeps the messages.
struct Reader {
    // Holds an unfinished line between reads: after "ab\ncd" the line "ab" is decoded and "cd"
    // waits for its end.
    std::string pending;
    WorkerEnd& end;
    void take(const char* bytes, std::size_t n)
    {
        pending.append(bytes, n);
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            const auto m = isolation::decode(pending.substr(0, nl));
            pending.erase(0, nl + 1);
            // A line that does not decode is dropped. "alive" needs no keeping, since run_worker
            // renews the time heard on any bytes.
            if (!m || m->kind == "alive") continue;
            if (m->kind == "fault") end.fault = m->text;
            else end.messages.push_back(*m);
        }
    }
};

std::string silent_fault(bool reported, double timeout_seconds)
{
    if (!reported) return "the worker did not start (no report for " + isolation::seconds_text(kStartSeconds) + ")";
    return "the worker stopped answering (no report for " + isolation::seconds_text(timeout_seconds + kSilenceGraceSeconds) +
           ")";
}

#ifdef _WIN32
std::wstring wide(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), n);
    return text;
}

// One argument as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows, so only then are they doubled, with one
        // more to escape the quote: one backslash before a quote becomes three.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // The closing quote comes next, so trailing backslashes are doubled too, or the last one would
    // escape it.
    out.append(2 * backslashes, L'\\');
    return out + L"\"";
}

// An inheritable duplicate of a standard handle, or null when there is none. The caller closes it
// once the worker has its own.
HANDLE inheritable(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (h && h != INVALID_HANDLE_VALUE)
        DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
    return copy;
}
#endif

}  // namespace

WorkerEnd run_worker(const std::vector<std::string>& options, const std::vector<std::string>& arguments, double timeout_seconds)
{
    WorkerEnd end;
    Reader reader{"", end};
    std::cout.flush();
    std::cerr.flush();
    const auto silence_limit = std::chrono::duration<double>(timeout_seconds + kSilenceGraceSeconds);
    const auto start_limit = std::chrono::duration<double>(kStartSeconds);
    bool reported = false;  // the worker has reported once
#ifdef _WIN32
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        end.fault = "cannot make the worker's channel";
        return end;
    }
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    std::wstring command = quoted(wide(host::program_path()));
    std::vector<std::string> words = options;
    words.insert(words.begin(), {isolation::kReportOption, std::to_string(reinterpret_cast<std::uintptr_t>(write_end))});
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (const auto& w : words) command += L" " + quoted(wide(w));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const std::wstring program = wide(host::program_path());
    BOOL started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // Wine, on a machine short of time, now and then loses a new process
    // before it runs and reports ERROR_INTERNAL_ERROR: a start refused, not
    // a worker that failed. It is tried again a few times, and said so.
    for (int retry = 1; !started && GetLastError() == ERROR_INTERNAL_ERROR && retry <= kStartRetries; ++retry) {
        std::cerr << "fictif-probe: the worker's start was refused (Windows error " << ERROR_INTERNAL_ERROR
                  << "); starting it again (" << retry << " of " << kStartRetries << ")\n";
        Sleep(100);
        started = CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    }
    for (const HANDLE h : {startup.hStdInput, startup.hStdOutput, startup.hStdError, write_end})
        if (h) CloseHandle(h);
    if (!started) {
        CloseHandle(read_end);
        end.fault = "cannot start the worker (Windows error " + std::to_string(GetLastError()) + ")";
        return end;
    }
    CloseHandle(process.hThread);
    SetConsoleCtrlHandler(outlive_ctrl_c, TRUE);
    auto heard = Clock::now();
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr)) break;  // closed: the worker ended
        if (available) {
            char buffer[4096];
            DWORD got = 0;
            if (!ReadFile(read_end, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) break;
            reader.take(buffer, got);
            heard = Clock::now();
            reported = true;
            continue;
        }
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            // Ended: take what is left in the channel.
            while (PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr) && available) {
                char buffer[4096];
                DWORD got = 0;
                if (!ReadFile(read_end, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr)) break;
                reader.take(buffer, got);
            }
            break;
        }
        if (Clock::now() - heard > (reported ? silence_limit : start_limit)) {
            TerminateProcess(process.hProcess, isolation::kExitFault);
            if (end.fault.empty()) end.fault = silent_fault(reported, timeout_seconds);
            break;
        }
    }
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    SetConsoleCtrlHandler(outlive_ctrl_c, FALSE);
    if (status == kControlCExit) {
        end.exit_status = kExitInterrupted;
        return end;
    }
    if (end.fault.empty() && status >= 0xC0000000u) end.fault = "crashed: " + isolation::describe_exception(status);
    if (end.fault.empty() && status == 3) end.fault = "crashed: abort";
    end.exit_status = static_cast<int>(status);
#else
    int channel[2];
    if (pipe(channel) != 0) {
        end.fault = "cannot make the worker's channel";
        return end;
    }
    fcntl(channel[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> words = {host::program_path(), isolation::kReportOption, std::to_string(channel[1])};
    words.insert(words.end(), options.begin(), options.end());
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The probe ignores Ctrl-C while the worker runs; the worker starts with
    // the default actions.
    struct sigaction ignore{}, host_int{}, host_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &host_int);
    sigaction(SIGQUIT, &ignore, &host_quit);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    close(channel[1]);
    const auto put_back_signals = [&] {
        sigaction(SIGINT, &host_int, nullptr);
        sigaction(SIGQUIT, &host_quit, nullptr);
    };
    if (spawned != 0) {
        put_back_signals();
        close(channel[0]);
        end.fault = "cannot start the worker";
        return end;
    }
    auto heard = Clock::now();
    for (;;) {
        pollfd p{channel[0], POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        if (ready > 0) {
            char buffer[4096];
            const ssize_t got = read(channel[0], buffer, sizeof buffer);
            if (got <= 0) break;  // closed: the worker ended
            reader.take(buffer, static_cast<std::size_t>(got));
            heard = Clock::now();
            reported = true;
        } else if (Clock::now() - heard > (reported ? silence_limit : start_limit)) {
            kill(pid, SIGKILL);
            if (end.fault.empty()) end.fault = silent_fault(reported, timeout_seconds);
            break;
        }
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    put_back_signals();
    if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGINT || WTERMSIG(status) == SIGQUIT)) {
        end.exit_status = kExitInterrupted;
        return end;
    }
    if (end.fault.empty() && WIFSIGNALED(status)) end.fault = "crashed: " + isolation::describe_signal(WTERMSIG(status));
    end.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : isolation::kExitFault;
#endif
    return end;
}

}  // namespace fictif::probe
