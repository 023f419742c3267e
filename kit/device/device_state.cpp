// The device's state: the last failure reported, kept in fixed buffers under
// a lock, and its text as the detail shows it. Integer arithmetic only, so
// that reporting and showing leave the host's floating-point flags alone.
#include "device_state.h"

#include <cstring>
#include <ctime>

#include "lock.h"
#include "monotonic_ticks.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fictif::kit {

namespace state_detail {
constinit std::atomic<bool> failing{false};
}  // namespace state_detail

namespace {

enum class Form : unsigned char { no_answer, failure };

struct State {
    Form form = Form::failure;
    char where[128] = "";
    char what[256] = "";
    char since[16] = "";            // HH:MM:SS, local time
    long long next_try_ms = 0;      // on the monotonic clock; 0: none said
};

constinit Lock state_lock;
constinit State state;  // guarded by state_lock; meaningful while failing

// Details handed out, each kept until this many more have been made.
constexpr std::size_t kDetails = 8;
constexpr std::size_t kDetailCapacity = 1024;
char details[kDetails][kDetailCapacity];  // guarded by state_lock
std::size_t next_detail = 0;

void copy(char* out, std::size_t capacity, const char* text)
{
    std::size_t n = 0;
    if (text) {
        while (text[n] && n + 1 < capacity) {
            out[n] = text[n];
            ++n;
        }
    }
    out[n] = '\0';
}

// Appends `text` to the NUL-terminated `out`, as much as fits.
void append(char* out, std::size_t capacity, const char* text)
{
    const std::size_t used = std::strlen(out);
    copy(out + used, capacity - used, text);
}

void append_number(char* out, std::size_t capacity, long long value, int width = 1)
{
    char digits[24];
    int n = 0;
    unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0 || n < width);
    char text[26];
    std::size_t t = 0;
    if (value < 0) text[t++] = '-';
    while (n > 0) text[t++] = digits[--n];
    text[t] = '\0';
    append(out, capacity, text);
}

// The local time of day now, "14:03:07".
void time_of_day(char* out, std::size_t capacity)
{
    int hour = 0, minute = 0, second = 0;
#ifdef _WIN32
    SYSTEMTIME now;
    GetLocalTime(&now);
    hour = now.wHour, minute = now.wMinute, second = now.wSecond;
#else
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) hour = local.tm_hour, minute = local.tm_min, second = local.tm_sec;
#endif
    out[0] = '\0';
    append_number(out, capacity, hour, 2);
    append(out, capacity, ":");
    append_number(out, capacity, minute, 2);
    append(out, capacity, ":");
    append_number(out, capacity, second, 2);
}

// Records a failure: the time it began stays until the state clears.
void record(Form form, const char* where, const char* what, long long next_try_in_ms)
{
    const LockGuard hold(state_lock);
    if (!state_detail::failing.load(std::memory_order_relaxed)) time_of_day(state.since, sizeof state.since);
    state.form = form;
    copy(state.where, sizeof state.where, where);
    copy(state.what, sizeof state.what, what);
    state.next_try_ms = next_try_in_ms > 0 ? monotonic_ms() + next_try_in_ms : 0;
    state_detail::failing.store(true, std::memory_order_relaxed);
}

// The state's text, under the lock.
void text_locked(char* out, std::size_t capacity)
{
    out[0] = '\0';
    if (!state_detail::failing.load(std::memory_order_relaxed)) return;
    if (state.form == Form::no_answer) {
        append(out, capacity, "no answer from ");
        append(out, capacity, state.where);
        append(out, capacity, " since ");
        append(out, capacity, state.since);
        if (state.what[0]) append(out, capacity, ": "), append(out, capacity, state.what);
        if (state.next_try_ms != 0) {
            const long long left = state.next_try_ms - monotonic_ms();
            if (left > 0) {
                // Tenths of a second, rounded up: "next try in 0.1 s" until it comes.
                const long long tenths = (left + 99) / 100;
                append(out, capacity, "; next try in ");
                append_number(out, capacity, tenths / 10);
                append(out, capacity, ".");
                append_number(out, capacity, tenths % 10);
                append(out, capacity, " s");
            } else {
                append(out, capacity, "; next try at the next call");
            }
        }
    } else {
        if (state.where[0]) append(out, capacity, state.where), append(out, capacity, ": ");
        append(out, capacity, state.what);
        append(out, capacity, ", since ");
        append(out, capacity, state.since);
    }
}

}  // namespace

void report_no_answer(const char* from, const char* what, long long next_try_in_ms)
{
    record(Form::no_answer, from, what, next_try_in_ms);
}

void report_failure(const char* where, const char* what) { record(Form::failure, where, what, 0); }

void state_detail::clear()
{
    const LockGuard hold(state_lock);
    failing.store(false, std::memory_order_relaxed);
}

void state_text(char* out, std::size_t capacity)
{
    if (capacity == 0) return;
    const LockGuard hold(state_lock);
    text_locked(out, capacity);
}

const char* detail_with_state(const char* detail)
{
    if (!reports_failure()) return detail;
    const LockGuard hold(state_lock);
    char* out = details[next_detail];
    next_detail = (next_detail + 1) % kDetails;
    copy(out, kDetailCapacity, detail);
    char text[kDetailCapacity];
    text_locked(text, sizeof text);
    if (!text[0]) return detail;
    if (out[0]) append(out, kDetailCapacity, " ");
    append(out, kDetailCapacity, "[");
    append(out, kDetailCapacity, text);
    append(out, kDetailCapacity, "]");
    return out;
}

}  // namespace fictif::kit
