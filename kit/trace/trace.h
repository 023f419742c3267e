// The trace of a driver: with `trace = on` in its settings (at the top of
// <driver>.ini or in a link's section), or FICTIF_TRACE=1 in the
// environment, every call the host makes goes to <driver>.trace.csv beside
// the driver, with the events the device's code reports:
//
//   fictif::kit::trace_event("link: connect 127.0.0.1:5025: refused");
//
// One line per call or event: the time (seconds since 1970, to the
// microsecond), the process and thread, the function, its arguments, its
// result ("no answer" when the device gave none), the call's duration in
// microseconds. Arguments and results read back exactly (exact_text.h):
// a double as digits that give back its bits, a text quoted with every
// byte kept. Processes append to the same file; delete it to start anew.
//
// Off, the trace costs a call one predictable branch. On, a call formats
// its line and copies it to a buffer in memory; a thread of the trace's
// own writes the buffer to disk, so that a slow disk never holds up the
// host. When the buffer is full (the disk cannot keep up) lines are
// dropped, and the trace says how many, and since when.
#ifndef FICTIF_KIT_TRACE_TRACE_H
#define FICTIF_KIT_TRACE_TRACE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fictif::kit {

// 0 off, 1 not yet decided (the first call decides), 2 on.
extern std::atomic<int> trace_switch;

// Whether the trace is on (the first call reads the settings and the
// environment to decide).
bool trace_on();

// An event of the device's own (a connection made or lost, a timeout, a
// request and its answer), if the trace is on.
void trace_event(std::string_view text);

// Marks the current call as given no answer by the device.
void trace_no_answer();

// The line of one host call, made as the call runs (the kit's entries use
// it).
class TraceCall {
public:
    explicit TraceCall(const char* function);
    bool active() const { return active_; }
    void argument(int value);
    void argument(double value);
    void argument(const char* text);
    void result(int value) { finish_number(value, false); }
    void result(double value) { finish_number(value, true); }
    void result(const char* text);

    // The bytes of a text argument or result a line keeps; a longer text
    // ends in ... after its quote.
    static constexpr std::size_t kTracedTextBytes = 256;

private:
    void separate();
    void finish_number(double value, bool floating);
    void finish(const char* result, std::size_t size);

    bool active_ = false;
    std::int64_t start_ = 0;
    const char* function_;
    char arguments_[2 * (kTracedTextBytes * 4 + 8)];
    std::size_t arguments_size_ = 0;
};

}  // namespace fictif::kit

#endif
