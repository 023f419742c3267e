// The worker's side of isolation: its reports, each call's watchdog, and the report of a crash.
#include "isolation/isolation.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "driver/format.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sys/resource.h>
#include <ucontext.h>
#include <unistd.h>
#endif

namespace fictif::probe::isolation {
namespace {

// A HANDLE on Windows and a file descriptor elsewhere; -1 means this process is not a worker.
std::intptr_t channel = -1;
double timeout = kDefaultTimeoutSeconds;

// The call in progress: its start (steady clock, ns; 0 for none) and its
// description, read by the watchdog and the crash handlers.
std::atomic<std::int64_t> call_started{0};
// Valid while call_started is not 0: GuardedCall fills it before it stores the start.
char call_description[512];
// Where the work goes on after a fault, or "".
char resume_point[1024];

std::int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ends at once, without exit handlers or static destructors, which could hang or crash again after
// a fault. Buffered output is lost too, hence the flush in GuardedCall.
[[noreturn]] void end_process(int status)
{
#ifdef _WIN32
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    _exit(status);
}

void write_channel(const char* bytes, std::size_t n)
{
#ifdef _WIN32
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(channel), bytes, static_cast<DWORD>(n), &written, nullptr);
#else
    while (n > 0) {
        const ssize_t w = write(static_cast<int>(channel), bytes, n);
        // The probe is gone (SIGPIPE is ignored, so that a closed output
        // ends nothing): nobody reads what this worker finds.
        if (w < 0 && errno == EPIPE) end_process(kExitFault);
        if (w <= 0) return;
        bytes += w, n -= static_cast<std::size_t>(w);
    }
#endif
}

// Reports "<call> <what>" as a fault and ends the worker. Made of fixed
// buffers only: it runs in a signal handler or on an overflowed stack.
[[noreturn]] void fail(const char* what)
{
    // Static, so that it takes nothing from a stack that may be nearly used up.
    static char line[2048];
    // Goes out before the fault line, since the process ends right after that one.
    if (resume_point[0]) {
        std::snprintf(line, sizeof line, "resume %s\n", resume_point);
        write_channel(line, std::strlen(line));
    }
    const char* call = call_started.load() ? call_description : "the worker";
    std::snprintf(line, sizeof line, "fault %s %s\n", call, what);
    write_channel(line, std::strlen(line));
    end_process(kExitFault);
}

char crash_text[160];
// A full line reads "fault stdsad(0, 2.5) crashed: stack overflow", or "fault the worker crashed:
// abort" when no call is in progress.
[[noreturn]] void crashed(const std::string& what)
{
    std::snprintf(crash_text, sizeof crash_text, "crashed: %s", what.c_str());
    fail(crash_text);
}

#ifdef _WIN32
// A fault whose thread has too little stack left to report it: the
// watchdog reports it instead.
std::atomic<const char*> handed_over{nullptr};
// The thread that calls the driver. Wine ends a thread whose stack
// overflows too far to run a handler, and the call then never returns.
HANDLE calling_thread = nullptr;

DWORD WINAPI watchdog(void*)
#else
void* watchdog(void*)
#endif
{
    // In nanoseconds, as now_ns counts: 2.5 s is 2'500'000'000. The limit applies to each guarded
    // call by itself, since each stores its own start.
    const auto limit = static_cast<std::int64_t>(timeout * 1e9);
    std::int64_t last_alive = now_ns();
    for (;;) {
#ifdef _WIN32
        Sleep(10);
#else
        usleep(10000);
#endif
#ifdef _WIN32
        if (const char* what = handed_over.load()) fail(what);
        // A thread handle is signalled once its thread has ended, so a wait of 0 ms just asks
        // whether it has. This is asked during a call, when the thread has no reason to end.
        if (call_started.load() && WaitForSingleObject(calling_thread, 0) == WAIT_OBJECT_0)
            fail("crashed: the calling thread ended (stack overflow?)");
#endif
        const std::int64_t started = call_started.load(), now = now_ns();
        if (started && now - started > limit) {
            static char what[64];
            std::snprintf(what, sizeof what, "did not return within %s", seconds_text(timeout).c_str());
            fail(what);
        }
        // About four times a second, also during a call, so a slow driver does not silence the
        // worker.
        if (now - last_alive > 250'000'000) {
            report({"alive", ""});
            last_alive = now;
        }
    }
}

#ifdef _WIN32
LONG WINAPI on_unhandled(EXCEPTION_POINTERS* e)
{
    const EXCEPTION_RECORD* r = e->ExceptionRecord;
    if (r->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
        handed_over.store("crashed: stack overflow");
        // Must not return: the thread waits here until the watchdog, on its own stack, sees
        // handed_over and ends the process.
        for (;;) Sleep(INFINITE);
    }
    if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2) {
        // The first parameter tells the kind of access, 0 for a read, 1 for a write and 8 for
        // execution; the second is the address.
        const ULONG_PTR how = r->ExceptionInformation[0];
        char what[96];
        std::snprintf(what, sizeof what, "access violation %s 0x%llx", how == 0 ? "reading" : how == 8 ? "executing" : "writing",
                      static_cast<unsigned long long>(r->ExceptionInformation[1]));
        crashed(what);
    }
    crashed(describe_exception(r->ExceptionCode));
}

void on_abort(int) { crashed("abort"); }
#else
std::uintptr_t stack_low = 0, stack_high = 0;  // the main thread's stack

void on_signal(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    char what[96];
    // Addresses up to 64 KiB below the stack count as overflow, as the failing access lands just
    // past its end: with stack_low at 0x700000, from 0x6F0000 on. If the bounds were not found,
    // stack_high is 0 and no address matches.
    if (signal == SIGSEGV && address + 65536 >= stack_low && address < stack_high) {
        crashed("stack overflow");
    } else if (signal == SIGSEGV) {
        // The processor's page fault error code: bit 16 is an instruction fetch and bit 2 a write.
        // The fetch is tested first, and neither bit means a read.
        const auto error = static_cast<ucontext_t*>(context)->uc_mcontext.gregs[REG_ERR];
        std::snprintf(what, sizeof what, "access violation %s 0x%llx", error & 16 ? "executing" : error & 2 ? "writing" : "reading",
                      static_cast<unsigned long long>(address));
        crashed(what);
    } else if (signal == SIGBUS || signal == SIGILL) {
        std::snprintf(what, sizeof what, "%s at 0x%llx", describe_signal(signal).c_str(), static_cast<unsigned long long>(address));
        crashed(what);
    }
    crashed(describe_signal(signal));
}

// Takes the bounds of the thread it runs on, so it must run on the one that calls the driver. On
// failure both bounds stay 0.
void find_main_stack()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* base = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &base, &size);
    pthread_attr_destroy(&attr);
    stack_low = reinterpret_cast<std::uintptr_t>(base);
    stack_high = stack_low + size;
}
#endif

// The backslash is escaped as well, so that a backslash followed by n in the text does not come
// back as a line break.
void append_escaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
}

}  // namespace

std::string seconds_text(double seconds) { return format_double(seconds) + " s"; }

std::string encode(const Message& m)
{
    std::string line = m.kind + " ";
    append_escaped(line, m.text);
    return line + "\n";
}

// Takes a line without its line break, which would otherwise end up in the text. The first space
// ends the kind, so a kind cannot contain one while the text can. A lone backslash at the end is
// kept as it is.
std::optional<Message> decode(const std::string& line)
{
    const auto space = line.find(' ');
    if (space == std::string::npos) return std::nullopt;
    Message m{line.substr(0, space), ""};
    for (std::size_t i = space + 1; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            m.text += line[i];
            continue;
        }
        const char e = line[++i];
        m.text += e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    }
    return m;
}

std::string describe_exception(std::uint32_t code)
{
    switch (code) {
    case 0xC0000005: return "access violation";
    case 0xC00000FD: return "stack overflow";
    case 0xC000001D: return "illegal instruction";
    case 0xC0000096: return "privileged instruction";
    case 0xC0000094: return "integer division by zero";
    case 0xC0000095: return "integer overflow";
    case 0x80000002: return "misaligned data";
    case 0xC0000006: return "in-page error";
    case 0xC0000409: return "stack buffer overrun (fast fail)";
    case 0x80000003: return "breakpoint";
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08X", static_cast<unsigned>(code));
        return text;
    }
    }
}

// SIGKILL cannot be caught, so that name never comes from on_signal. SIGSYS is caught but has no
// case, and is shown by its number.
std::string describe_signal(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGILL: return "illegal instruction (SIGILL)";
    case SIGFPE: return "arithmetic exception (SIGFPE)";
    case SIGABRT: return "abort";
#ifndef _WIN32
    case SIGBUS: return "bus error (SIGBUS)";
    case SIGTRAP: return "SIGTRAP";
    case SIGKILL: return "SIGKILL";
#endif
    default: return "signal " + std::to_string(signal);
    }
}

// Call it on the thread that will call the driver: the thread handle, the stack bounds and the
// alternate stack all belong to the calling thread. The channel and timeout are set first because
// the watchdog reads them without a lock.
void start_worker(std::intptr_t report_channel, double timeout_seconds)
{
    channel = report_channel;
    timeout = timeout_seconds;
#ifdef _WIN32
    // Keeps Windows from opening error dialogs, which would hold the worker until someone closed
    // them.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(on_unhandled);
    // GetCurrentThread gives a pseudo handle that means whichever thread uses it; the duplicate is
    // a real one the watchdog can wait on.
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &calling_thread, SYNCHRONIZE, FALSE, 0);
    ULONG guarantee = 64 * 1024;  // stack left for the filter after an overflow
    SetThreadStackGuarantee(&guarantee);
    std::signal(SIGABRT, on_abort);
    // Closing the handle does not stop the thread.
    CloseHandle(CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr));
#else
    find_main_stack();
    // After an overflow the normal stack has no room for a handler, so on_signal runs here through
    // SA_ONSTACK.
    static char alternate_stack[1 << 16];
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGABRT, SIGFPE, SIGTRAP, SIGSYS}) sigaction(signal, &action, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, watchdog, nullptr) == 0) pthread_detach(thread);
#endif
}

bool is_worker() { return channel != -1; }

void report(const Message& m)
{
    if (!is_worker()) return;
    const std::string line = encode(m);
    write_channel(line.data(), line.size());
}

void set_resume_point(const std::string& text)
{
    // Escaped as a message's text is, so that it stays one line; the first
    // byte goes in last, so that a fault meanwhile finds "" or the whole.
    const std::string line = encode({"", text});
    // Encoding with an empty kind gives a space, the text and a line break; this cuts off the
    // first and the last.
    const std::string escaped = line.substr(1, line.size() - 2);
    const std::size_t n = std::min(escaped.size(), sizeof resume_point - 1);
    resume_point[0] = '\0';
    if (n > 1) std::memcpy(resume_point + 1, escaped.data() + 1, n - 1);
    resume_point[n] = '\0';
    // Keeps the write of the first byte from moving ahead of the rest, which would expose a
    // half-written text.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (n) resume_point[0] = escaped[0];
}

// The outermost guard owns the call: one made while another is active changes nothing, so the
// first description and start time stand.
GuardedCall::GuardedCall(const std::string& description)
{
    if (!is_worker() || call_started.load() != 0) return;
    owner_ = true;
    std::cout.flush();  // what is written so far stays written if the call ends the worker
    const std::size_t n = std::min(description.size(), sizeof call_description - 1);
    std::memcpy(call_description, description.data(), n);
    call_description[n] = '\0';
    // Stored last, as this is what tells the watchdog and the handlers that the description is
    // complete.
    call_started.store(now_ns());
}

GuardedCall::~GuardedCall()
{
    // An inner guard must not clear the start, or the outer call would go on without a time limit.
    if (owner_) call_started.store(0);
}

}  // namespace fictif::probe::isolation
