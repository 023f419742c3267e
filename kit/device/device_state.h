// The device's state, as its stddetail shows it: what keeps the device from
// answering, where and since when, and when the next try comes. A host's
// panel shows the detail beside the device, so that a user who reads 777
// also reads why:
//
//   Banc 3 [no answer from 127.0.0.1:5025 since 14:03:07: timed out after 300 ms; next try in 0.6 s]
//   Caf\xE9 [cafe.lua:40: attempt to index a nil value (local 'tasse'), since 14:03:07]
//
// The device's code reports a failure where it sees one; the kit clears the
// state at the first call that answers (an operation whose Answer holds a
// value), so a device never reports success itself, though it may:
//
//   if (!connected) {
//       fictif::kit::report_no_answer("127.0.0.1:5025", "connection refused", hold_off_ms);
//       return fictif::kit::no_answer;
//   }
//   ...
//   fictif::kit::report_failure("cafe.lua:40", "attempt to index a nil value");
//
// Every function may be called from any thread, with or without the
// device's own lock held, and never allocates: texts are copied, cut to
// fit, into the state's own buffers. report_answer() on a device that is
// not failing is one relaxed atomic load. Texts are Windows-1252, as the
// detail is; the kit shows them as given.
#ifndef FICTIF_KIT_DEVICE_STATE_H
#define FICTIF_KIT_DEVICE_STATE_H

#include <atomic>
#include <cstddef>

namespace fictif::kit {

// The device could not be reached: `from` is where it was asked
// ("127.0.0.1:5025", "COM3"), `what` what went wrong ("timed out after 300
// ms", "connection refused", "exception 2 (illegal data address)", "unit 7
// does not answer"). `next_try_in_ms`, when positive, is how long until the
// device tries again (its hold-off): the detail counts it down. Shown as
// "no answer from FROM since HH:MM:SS: WHAT; next try in 0.6 s".
void report_no_answer(const char* from, const char* what, long long next_try_in_ms = 0);

// The device failed at a place of a file or a script: `where` names it
// ("bench3.ini:14", "cafe.lua:40"; "" when `what` names it already), `what`
// says what went wrong. Shown as "WHERE: WHAT, since HH:MM:SS".
void report_failure(const char* where, const char* what);

// A call answered: the state clears. The kit calls it after every call the
// device answered; a device may call it too.
namespace state_detail {
extern std::atomic<bool> failing;
void clear();
}  // namespace state_detail
inline void report_answer()
{
    if (state_detail::failing.load(std::memory_order_relaxed)) [[unlikely]] state_detail::clear();
}

// Whether a failure is reported and not yet cleared.
inline bool reports_failure() { return state_detail::failing.load(std::memory_order_relaxed); }

// The state's text, without brackets ("no answer from ... ; next try in
// 0.6 s"), into `out` of `capacity` bytes, NUL-terminated; "" when the
// device is not failing. For the kit's detail, and for tests.
void state_text(char* out, std::size_t capacity);

// `detail` followed by the state in brackets, or `detail` itself when the
// device is not failing. The text stays valid until a few more calls
// have changed it (the kit keeps the last several), as a host expects of a
// detail it copies at once.
const char* detail_with_state(const char* detail);

}  // namespace fictif::kit

#endif
