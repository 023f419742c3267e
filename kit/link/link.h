// fictif::kit::Link: a line link to an instrument, over TCP or a serial
// port, for devices that speak a text protocol (SCPI and its kind): a
// command goes out ended by the terminator, an answer line comes back.
//
//   static constinit inline fictif::kit::Link link;   // no code at load
//   ...
//   const auto answer = link.ask("MEAS:VOLT? 0");      // the line, or no answer
//   double volts;
//   if (!answer || !fictif::kit::read_scpi_number(answer->text(), volts)) return fictif::kit::no_answer;
//
// The link reads its settings on first use, from the settings' section
// given (link_keys() declares them): host and port, or serial and baud;
// connect_timeout_ms, timeout_ms (an answer's), first_answer_ms (the first
// answer's after a connection), hold_off_ms, commands_per_connection,
// terminator; and again, connecting anew, when the kit has applied a
// changed settings file while the host runs.
//
// A command whose connection the instrument closed before it answered (its
// watchdog, a restart) is sent once more on a new connection, at once: no
// failure, no hold-off.
//
// Every wait has a deadline. After a failure (no connection, no answer in
// time, a write refused, an answer the device could not read) the link
// closes, the device's detail may say why (failures_in_detail), and the
// link holds off for hold_off_ms:
// until then every call gives no answer at once, at the cost of a look at
// the clock, so that a host reading ten channels of a lost instrument is
// not frozen for ten timeouts per sample. The first call after the
// hold-off connects again. Input left from an earlier command (a late
// answer) is dropped before each command. Calls are served one at a time,
// first come, first served (kit::Lock). Writing to a peer that has gone
// never raises SIGPIPE. On Windows, Winsock is started once and kept
// loaded, so that sockets still work after the host unloads the driver and
// loads it again.
#ifndef FICTIF_KIT_LINK_LINK_H
#define FICTIF_KIT_LINK_LINK_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "lock.h"

namespace fictif::kit {

// One answer line, without its terminator.
class AnswerLine {
public:
    static constexpr std::size_t kCapacity = 512;
    std::string_view text() const { return {text_, size_}; }

private:
    friend class Link;
    char text_[kCapacity];
    std::size_t size_ = 0;
};

// What a link is, as its settings give it.
struct LinkOptions {
    char host[128] = "127.0.0.1";
    int port = 5025;
    char serial[128] = "";  // a serial port: TCP when empty
    int baud = 9600;
    int connect_timeout_ms = 200;
    int timeout_ms = 100;
    // The first answer after each connection may take this long (an
    // instrument that wakes up slowly); 0: timeout_ms, as every answer.
    int first_answer_ms = 0;
    int hold_off_ms = 1000;
    // 0: no limit; N: the link closes and connects again before the Nth
    // command of a connection, ahead of an instrument whose watchdog
    // closes every N commands.
    int commands_per_connection = 0;
    char terminator[4] = "\n";
    // Whether a failure shows in the device's detail until a call answers
    // again (device_state.h: "[no answer from 127.0.0.1:5025 since
    // 14:03:07: timed out after 300 ms; next try in 0.6 s]"). Off, the
    // detail stays the same text while the instrument is away.
    bool failures_in_detail = false;
};

// The options the settings give in `section`, their defaults elsewhere.
LinkOptions link_options(std::string_view section);

class Link {
public:
    // A link configured from the settings' section, on first use.
    constexpr explicit Link(const char* section = "link") : section_(section) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    // Sends `command` and gives the answer line that comes back within
    // `timeout_ms` (the settings' timeout_ms when negative), or no answer.
    std::optional<AnswerLine> ask(std::string_view command, int timeout_ms = -1);
    // Sends `command`; false if it could not.
    bool send(std::string_view command);
    // Closes the connection, if any; the next call connects again (at
    // once: a close is no failure).
    void close();

    // Uses `options` instead of the settings' (for tests and devices that
    // configure themselves), from the next call.
    void configure(const LinkOptions& options);

    // Whether the link is holding off after a failure.
    bool holding_off() const;

    // An answer to `command` that the device cannot read (not a number,
    // not one of its words): a failure like no answer, with the answer's
    // bytes, escaped, in the trace and the detail.
    void refuse(std::string_view command, const AnswerLine& answer);

private:
    enum class Kind : unsigned char { none, tcp, serial };

    bool ready();                       // connected, or connects; under the lock
    bool connect_tcp();
    bool connect_serial();
    enum class Outcome : unsigned char { done, failed, closed_early };
    // One command and, if `answer`, its answer line: closed_early when the
    // instrument closed the connection before a byte of the answer came.
    Outcome exchange(std::string_view command, AnswerLine* answer, int timeout_ms);
    bool start_command();  // connected, within the commands' limit, stale input dropped
    bool write_all(std::string_view bytes, std::int64_t deadline);
    Outcome read_line(AnswerLine& line, std::int64_t deadline, int waited_ms);
    bool drop_stale_input();  // false if it reconnected and failed
    int read_some(char* buffer, std::size_t size, std::int64_t deadline);  // >0 bytes, 0 timeout, <0 failure
    void fail(const char* what);
    void close_locked();

    const char* section_;
    Lock lock_;
    bool configured_ = false;
    unsigned settings_generation_ = 0;  // of the settings the options came from; 0: a device's own
    LinkOptions options_{};
    Kind kind_ = Kind::none;
    std::intptr_t socket_ = -1;   // a SOCKET or a file descriptor
    void* serial_ = nullptr;      // a HANDLE or an sp_port*
    std::atomic<std::int64_t> hold_off_until_{0};  // clock ticks; 0 when not holding off
    char pending_[AnswerLine::kCapacity]{};  // bytes read past the last answer
    std::size_t pending_size_ = 0;
    int commands_sent_ = 0;   // on this connection
    bool answered_ = false;   // an answer has come on this connection
};

// A command made from a pattern of the device's command table: "{channel}"
// is replaced by the channel's number, "{channel1}" by the number counted
// from 1 (for instruments whose first channel is CH1), "{value}" by the
// value, written locale-free as the shortest text that reads back as the
// same double ("SOUR:VOLT {channel} {value}" with 0 and 2.5 is "SOUR:VOLT 0
// 2.5"), and "{state}" by `state`. Each may come more than once.
class Command {
public:
    Command(std::string_view pattern, int channel, double value = 0.0, std::string_view state = {});
    std::string_view text() const { return {text_, size_}; }
    operator std::string_view() const { return text(); }

private:
    char text_[AnswerLine::kCapacity];
    std::size_t size_ = 0;
};

// Reads an answer as a number in any of SCPI's forms: "2.5",
// "+2.50000000E+00", " 1", "-7", followed or not by a unit of letters,
// which is not read ("+2.500000E+00V", "12.5 mA", "3 VDC"). False if the
// text is not one, and for SCPI's "not a number" and overflow (9.91E37,
// 9.9E37 and beyond): the instrument has no reading.
bool read_scpi_number(std::string_view text, double& value);

// Whether an answer is one of `words`, a list separated by commas ("1, ON,
// HIGH"): in any case, without the spaces and quotes around it, and as a
// number where both are numbers ("+1" is "1").
bool answer_is_one_of(std::string_view answer, std::string_view words);
// The first word of such a list: what a command sends for it ("ON").
std::string_view first_word(std::string_view words);

// The link's clock, in ticks, and milliseconds in ticks.
std::int64_t link_clock();
std::int64_t link_ticks_of_ms(int ms);

}  // namespace fictif::kit

#endif
