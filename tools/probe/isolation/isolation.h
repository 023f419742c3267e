// Driver calls isolated from the probe: the probe runs its work in a child
// process of its own (a worker, the same program), which reports over a
// channel what it finds and, when a driver call crashes or does not return
// in time, which call it was. The probe itself never runs driver code.
#ifndef FICTIF_PROBE_ISOLATION_H
#define FICTIF_PROBE_ISOLATION_H

#include <cstdint>
#include <optional>
#include <string>

namespace fictif::probe::isolation {

constexpr double kDefaultTimeoutSeconds = 2.0;
// The exit status of a worker that reported a fault and ended.
constexpr int kExitFault = 3;

// The hidden options that make the probe a worker.
inline const std::string kReportOption = "--worker-report";
inline const std::string kCheckStateOption = "--worker-check-state";

// One line of the channel: a kind ("library", "topic", "finding", "fault",
// "alive") and a text, which travels escaped.
struct Message {
    std::string kind;
    std::string text;
};
std::string encode(const Message& m);
std::optional<Message> decode(const std::string& line);

// What ended a process, in words: "access violation reading 0x0", "stack
// overflow", "SIGBUS"; for a Windows exception code or a signal number.
std::string describe_exception(std::uint32_t code);
std::string describe_signal(int signal);

// In a worker: reports go to `channel` (a file descriptor, or a Windows
// handle value), a crash in a driver call is reported and ends the
// process, and so does a call that runs longer than `timeout_seconds`.
void start_worker(std::intptr_t channel, double timeout_seconds);
bool is_worker();
void report(const Message& m);

// What the worker reports as a "resume" message before the fault, when a
// call crashes or hangs: where its work goes on in the next worker. Set
// before each call; "" for nothing.
void set_resume_point(const std::string& text);

// A driver call in progress, named for the report ("stdea(2)"). Nothing
// is recorded outside a worker. A guard made while another is in progress
// (the calls of many threads under one) records nothing of its own.
class GuardedCall {
public:
    explicit GuardedCall(const std::string& description);
    ~GuardedCall();
    GuardedCall(const GuardedCall&) = delete;
    GuardedCall& operator=(const GuardedCall&) = delete;

private:
    bool owner_ = false;
};

// "2 s", "0.5 s".
std::string seconds_text(double seconds);

}  // namespace fictif::probe::isolation

#endif
