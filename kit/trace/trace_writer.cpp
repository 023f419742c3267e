// The trace's switch, its buffer and its writer thread.
//
// Callers format their line on their own stack and copy it into the buffer
// under a lock held for that copy alone; the writer thread takes the whole
// buffer every 50 ms and writes it to the file, outside the lock. The
// writer ends after a second with nothing to write, and the next line
// starts it again: an idle driver has no thread. On Windows the writer
// holds a reference to the driver's module, so that a host's FreeLibrary
// while lines are pending unloads the driver only once they are written;
// elsewhere the library's destructor waits for the writer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "declared_settings.h"
#include "driver_file.h"
#include "lock.h"
#include "monotonic_ticks.h"
#include "settings.h"
#include "exact_text.h"
#include "trace.h"
#include "trace_text.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace fictif::kit {

std::atomic<int> trace_switch{1};

namespace {

constexpr int kOff = 0, kOn = 2;
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr char kHeader[] = "time,process,thread,function,arguments,result,duration_us\n";

constinit Lock buffer_lock;
char buffers[2][kBufferSize];
int filling = 0;          // the buffer callers append to
std::size_t filled = 0;   // its bytes
std::uint64_t dropped = 0;  // lines that found it full, not yet reported
std::uint64_t first_dropped_micros = 0;  // when the first of them came
bool writer_running = false;
bool stopping = false;

// The clock: microseconds since 1970 and a monotonic tick.
#ifdef _WIN32
std::int64_t start_tick;
std::uint64_t start_micros;  // the wall clock at start_tick
DWORD no_answer_slot = TLS_OUT_OF_INDEXES;
HMODULE self_module;
#else
pthread_key_t no_answer_slot;
pthread_t writer_thread;
bool writer_joinable = false;
#endif

std::int64_t now_ticks()
{
    return monotonic_ticks();
}

// Ticks as microseconds.
std::uint64_t micros_of(std::int64_t ticks)
{
    const auto t = static_cast<std::uint64_t>(ticks), f = static_cast<std::uint64_t>(monotonic_ticks_per_second());
    return t / f * 1000000 + t % f * 1000000 / f;
}

std::uint64_t wall_micros()
{
#ifdef _WIN32
    return start_micros + micros_of(now_ticks() - start_tick);
#else
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
#endif
}

void put_thread(LineText& out)
{
#ifdef _WIN32
    put_integer(out, static_cast<std::int64_t>(GetCurrentProcessId()));
    out.put(',');
    put_integer(out, static_cast<std::int64_t>(GetCurrentThreadId()));
#else
    put_integer(out, getpid());
    out.put(',');
    put_integer(out, gettid());
#endif
}

// A lock of the trace file's, held by one process at a time: every
// process checks for the header and writes its lines under it. (The C
// runtime's append on Windows seeks to the end, then writes: two processes
// at once would write over each other's lines.) On Windows it locks a byte
// far past any trace's end, which leaves the lines writable.
class FileLock {
public:
    explicit FileLock(std::FILE* file)
    {
#ifdef _WIN32
        handle_ = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
        far_byte_.OffsetHigh = 0x7FFFFFFF;
        locked_ = LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &far_byte_) != 0;
#else
        descriptor_ = fileno(file);
        locked_ = flock(descriptor_, LOCK_EX) == 0;
#endif
    }
    ~FileLock()
    {
        if (!locked_) return;
#ifdef _WIN32
        UnlockFileEx(handle_, 0, 1, 0, &far_byte_);
#else
        flock(descriptor_, LOCK_UN);
#endif
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    bool locked_ = false;
#ifdef _WIN32
    HANDLE handle_;
    OVERLAPPED far_byte_{};
#else
    int descriptor_;
#endif
};

// The header, if the file is empty: processes opening it at once write one
// between them, before any line.
void write_header_once(std::FILE* file)
{
    const FileLock hold(file);
#ifdef _WIN32
    const bool empty = _filelengthi64(_fileno(file)) == 0;
#else
    struct stat status {};
    const bool empty = fstat(fileno(file), &status) == 0 && status.st_size == 0;
#endif
    if (empty) {
        std::fputs(kHeader, file);
        std::fflush(file);
    }
}

// Writes what the callers left, if anything; false if there was nothing.
bool write_pending(std::FILE* file)
{
    std::size_t size;
    std::uint64_t lost, lost_from;
    int taken;
    {
        const LockGuard hold(buffer_lock);
        if (filled == 0 && dropped == 0) return false;
        taken = filling;
        size = filled;
        lost = dropped;
        lost_from = first_dropped_micros;
        filling ^= 1;
        filled = 0;
        dropped = 0;
    }
    if (file) {
        const FileLock hold(file);
        std::fwrite(buffers[taken], 1, size, file);
        if (lost) {
            // How many, and from when to now: a reader knows which calls
            // the file lacks.
            char line[160];
            LineText out{line, sizeof line};
            put_micros_as_seconds(out, wall_micros());
            out.put(',');
            put_thread(out);
            out.put(",event,trace: ");
            put_integer(out, static_cast<std::int64_t>(lost));
            out.put(" lines dropped since ");
            put_micros_as_seconds(out, lost_from);
            out.put(" (the disk did not keep up),,\n");
            std::fwrite(line, 1, out.size, file);
        }
        std::fflush(file);
    }
    return true;
}

void run_writer()
{
    std::FILE* file = open_beside_driver(".trace.csv", "ab");
    if (file) write_header_once(file);
    for (int idle = 0;;) {
        if (write_pending(file)) {
            idle = 0;
        } else {
            const LockGuard hold(buffer_lock);
            if (stopping || ++idle >= 20) {
                if (filled == 0) {
                    writer_running = false;
                    break;
                }
            }
        }
#ifdef _WIN32
        Sleep(50);
#else
        timespec pause{0, 50 * 1000 * 1000};
        nanosleep(&pause, nullptr);
#endif
    }
    if (file) std::fclose(file);
}

#ifdef _WIN32
}  // namespace
extern void (*at_process_exit)();
namespace {

// At the process's exit, when the system has ended every other thread:
// what the writer had not written yet, with the Win32 file functions (a
// thread ended inside the C runtime may have left its locks taken). A lock
// that an ended thread held is left alone, and its lines with it.
void write_at_exit()
{
    if (buffer_lock.callers() != 0 || filled == 0) return;
    wchar_t path[4200];
    if (!path_beside_driver(".trace.csv", path, sizeof path / sizeof path[0])) return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, buffers[filling], static_cast<DWORD>(filled), &written, nullptr);
    CloseHandle(file);
    filled = 0;
}

DWORD WINAPI writer_main(void*)
{
    run_writer();
    FreeLibraryAndExitThread(self_module, 0);
}

// Starts the writer; under buffer_lock.
void start_writer()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&writer_main), &module)) return;
    self_module = module;
    HANDLE thread = CreateThread(nullptr, 64 * 1024, writer_main, nullptr, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        FreeLibrary(module);
        return;
    }
    CloseHandle(thread);
    writer_running = true;
}
#else
void* writer_main(void*)
{
    run_writer();
    return nullptr;
}

void start_writer()
{
    // The writer that ended last has left the lock for good: join it
    // before starting the next.
    if (writer_joinable) pthread_join(writer_thread, nullptr);
    writer_joinable = pthread_create(&writer_thread, nullptr, writer_main, nullptr) == 0;
    writer_running = writer_joinable;
}

// At unload (dlclose or exit): the writer writes what is left, then ends.
[[gnu::destructor]] void stop_writer()
{
    if (trace_switch.load(std::memory_order_relaxed) != kOn) return;
    bool join;
    {
        const LockGuard hold(buffer_lock);
        stopping = true;
        join = writer_joinable;
        writer_joinable = false;
    }
    if (join) pthread_join(writer_thread, nullptr);
}
#endif

// Copies one line into the buffer and wakes the writer if it sleeps.
void append_line(const char* line, std::size_t size)
{
    const LockGuard hold(buffer_lock);
    if (filled + size > kBufferSize) {
        if (dropped++ == 0) first_dropped_micros = wall_micros();
    } else {
        std::memcpy(buffers[filling] + filled, line, size);
        filled += size;
    }
    if (!writer_running && !stopping) start_writer();
}

void append_event(std::string_view text)
{
    char line[320];
    LineText out{line, sizeof line - 4};
    put_micros_as_seconds(out, wall_micros());
    out.put(',');
    put_thread(out);
    out.put(",event,");
    put_csv_text(out, text, 280);
    out.put(",,");
    line[out.size++] = '\n';
    append_line(line, out.size);
}

// Whether the settings or the environment turn the trace on.
bool wanted()
{
    const char* environment = std::getenv("FICTIF_TRACE");
    if (environment && (std::strcmp(environment, "1") == 0 || std::strcmp(environment, "on") == 0)) return true;
    const Settings& read = settings();
    if (read.flag("", "trace")) return true;
    for (const SettingKey& key : declared_setting_keys()) {
        if (key.key == "trace" && key.type == SettingType::flag && !key.section.ends_with(".*") &&
            read.flag(key.section, key.key)) {
            return true;
        }
    }
    return false;
}

constinit Lock decision_lock;

void decide()
{
    const LockGuard hold(decision_lock);
    if (trace_switch.load(std::memory_order_acquire) != 1) return;
    if (!wanted()) {
        trace_switch.store(kOff, std::memory_order_release);
        return;
    }
#ifdef _WIN32
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    start_tick = now_ticks();
    const std::uint64_t hundreds = (static_cast<std::uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime);
    start_micros = hundreds / 10 - 11644473600ull * 1000000;  // from 1601 to 1970
    no_answer_slot = TlsAlloc();
#else
    pthread_key_create(&no_answer_slot, nullptr);
#endif
#ifdef _WIN32
    at_process_exit = write_at_exit;
#endif
    trace_switch.store(kOn, std::memory_order_release);
    append_event("trace: on");
    const char* problems = settings().problems();
    if (*problems) {
        char text[600];
        LineText out{text, sizeof text};
        out.put("settings: ");
        out.put(problems);
        append_event(std::string_view(text, out.size));
    }
}

void set_no_answer(bool value)
{
#ifdef _WIN32
    if (no_answer_slot != TLS_OUT_OF_INDEXES) TlsSetValue(no_answer_slot, value ? reinterpret_cast<void*>(1) : nullptr);
#else
    pthread_setspecific(no_answer_slot, value ? reinterpret_cast<void*>(1) : nullptr);
#endif
}

bool no_answer_set()
{
#ifdef _WIN32
    return no_answer_slot != TLS_OUT_OF_INDEXES && TlsGetValue(no_answer_slot) != nullptr;
#else
    return pthread_getspecific(no_answer_slot) != nullptr;
#endif
}

}  // namespace

bool trace_on()
{
    const int state = trace_switch.load(std::memory_order_acquire);
    if (state == 1) [[unlikely]] {
        decide();
        return trace_switch.load(std::memory_order_acquire) == kOn;
    }
    return state == kOn;
}

void trace_event(std::string_view text)
{
    if (trace_on()) append_event(text);
}

void trace_no_answer()
{
    if (trace_switch.load(std::memory_order_relaxed) == kOn) set_no_answer(true);
}

TraceCall::TraceCall(const char* function) : function_(function)
{
    active_ = trace_on();
    if (!active_) return;
    set_no_answer(false);
    start_ = now_ticks();
}

void TraceCall::separate()
{
    if (arguments_size_ > 0 && arguments_size_ + 1 < sizeof arguments_) arguments_[arguments_size_++] = ' ';
}

void TraceCall::argument(int value)
{
    separate();
    LineText out{arguments_ + arguments_size_, sizeof arguments_ - arguments_size_};
    put_integer(out, value);
    arguments_size_ += out.size;
}

void TraceCall::argument(double value)
{
    separate();
    LineText out{arguments_ + arguments_size_, sizeof arguments_ - arguments_size_};
    put_exact_number(out, value);
    arguments_size_ += out.size;
}

void TraceCall::argument(const char* text)
{
    // A text argument as the host gave it, every byte kept: '2.5', null.
    separate();
    LineText out{arguments_ + arguments_size_, sizeof arguments_ - arguments_size_};
    put_quoted_text(out, text, kTracedTextBytes);
    arguments_size_ += out.size;
}

void TraceCall::result(const char* text)
{
    char shown[kTracedTextBytes * 4 + 8];
    LineText out{shown, sizeof shown};
    put_quoted_text(out, text, kTracedTextBytes);
    finish(shown, out.size);
}

void TraceCall::finish_number(double value, bool floating)
{
    char shown[40];
    LineText out{shown, sizeof shown};
    if (floating) put_exact_number(out, value);
    else put_integer(out, static_cast<std::int64_t>(value));
    finish(shown, out.size);
}

void TraceCall::finish(const char* result, std::size_t size)
{
    const std::int64_t end = now_ticks();
    char line[2 * sizeof arguments_ + kTracedTextBytes * 8 + 200];  // room for CSV's doubled quotes
    LineText out{line, sizeof line - 1};
    put_micros_as_seconds(out, wall_micros());
    out.put(',');
    put_thread(out);
    out.put(',');
    out.put(function_);
    out.put(',');
    put_csv_text(out, std::string_view(arguments_, arguments_size_), sizeof arguments_);
    out.put(',');
    if (no_answer_set()) out.put("no answer");
    else put_csv_text(out, std::string_view(result, size), size);
    out.put(',');
    put_integer(out, static_cast<std::int64_t>(micros_of(end - start_)));
    line[out.size++] = '\n';
    append_line(line, out.size);
}

}  // namespace fictif::kit
