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
// connect_timeout_ms, timeout_ms (an answer's), hold_off_ms, terminator.
//
// Every wait has a deadline. After a failure (no connection, no answer in
// time, a write refused) the link closes and holds off for hold_off_ms:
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
    int hold_off_ms = 1000;
    char terminator[4] = "\n";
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

private:
    enum class Kind : unsigned char { none, tcp, serial };

    bool ready();                       // connected, or connects; under the lock
    bool connect_tcp();
    bool connect_serial();
    bool write_all(std::string_view bytes, std::int64_t deadline);
    bool read_line(AnswerLine& line, std::int64_t deadline);
    bool drop_stale_input();  // false if it reconnected and failed
    int read_some(char* buffer, std::size_t size, std::int64_t deadline);  // >0 bytes, 0 timeout, <0 failure
    void fail(const char* what);
    void close_locked();

    const char* section_;
    Lock lock_;
    bool configured_ = false;
    LinkOptions options_{};
    Kind kind_ = Kind::none;
    std::intptr_t socket_ = -1;   // a SOCKET or a file descriptor
    void* serial_ = nullptr;      // a HANDLE or an sp_port*
    std::atomic<std::int64_t> hold_off_until_{0};  // clock ticks; 0 when not holding off
    char pending_[AnswerLine::kCapacity]{};  // bytes read past the last answer
    std::size_t pending_size_ = 0;
};

// A command made from a pattern of the device's command table: "{channel}"
// is replaced by the channel's number, "{channel1}" by the number counted
// from 1 (for instruments whose first channel is CH1), and "{value}" by the
// value, written
// locale-free with up to 10 significant digits ("SOUR:VOLT {channel}
// {value}" with 0 and 2.5 is "SOUR:VOLT 0 2.5").
class Command {
public:
    Command(std::string_view pattern, int channel, double value = 0.0);
    std::string_view text() const { return {text_, size_}; }
    operator std::string_view() const { return text(); }

private:
    char text_[AnswerLine::kCapacity];
    std::size_t size_ = 0;
};

// Reads an answer as a number in any of SCPI's forms: "2.5",
// "+2.50000000E+00", " 1", "-7". False if the text is not one.
bool read_scpi_number(std::string_view text, double& value);

// The link's clock, in ticks, and milliseconds in ticks.
std::int64_t link_clock();
std::int64_t link_ticks_of_ms(int ms);

}  // namespace fictif::kit

#endif
