// The link's state machine: hold-off, connection, one command and its
// answer. The transports (tcp_transport.cpp, serial_transport.cpp) open,
// read and write; everything here is the same for both.
#include "link.h"

#include <cstring>

#include "device_state.h"
#include "settings.h"
#include "trace.h"
#include "trace_text.h"
#include "option_text.h"
#include "transport.h"

namespace fictif::kit {


namespace {


// Compares while the value is still a long long, so that a huge setting ends at the limit instead
// of wrapping when narrowed to int.
int clamped_ms(long long ms, int low, int high)
{
    return ms < low ? low : ms > high ? high : static_cast<int>(ms);
}

// Where the link goes: "127.0.0.1:5025", "/dev/ttyUSB0".
void put_port(LineText& out, const LinkOptions& options)
{
    // The same choice as in ready(): a serial name, when given, wins over host and port.
    if (options.serial[0]) {
        out.put(options.serial);
    } else {
        out.put(options.host);
        out.put(':');
        put_integer(out, options.port);
    }
}

// "link 127.0.0.1:5025: connect: refused" in the trace.
void trace_link(const LinkOptions& options, std::string_view what)
{
    if (!trace_on()) return;
    char text[400];
    LineText out{text, sizeof text};
    out.put("link ");
    put_port(out, options);
    out.put(": ");
    out.put(what);
    trace_event(std::string_view(text, out.size));
}

}  // namespace

// Out-of-range numbers are brought to the nearest limit, not refused. The timeouts stay at 1 ms or
// more, while 0 remains possible where it has a meaning of its own, as for first_answer_ms.
// failures_in_detail is not read here, so a link set up from the settings keeps it off;
// configure() can turn it on.
LinkOptions link_options(std::string_view section)
{
    const Settings& settings = kit::settings();
    LinkOptions options;
    copy_text(options.host, sizeof options.host, settings.text(section, "host"));
    options.port = clamped_ms(settings.integer(section, "port"), 0, 65535);
    copy_text(options.serial, sizeof options.serial, settings.text(section, "serial"));
    options.baud = clamped_ms(settings.integer(section, "baud"), 1, 4000000);
    options.connect_timeout_ms = clamped_ms(settings.integer(section, "connect_timeout_ms"), 1, 60000);
    options.timeout_ms = clamped_ms(settings.integer(section, "timeout_ms"), 1, 60000);
    options.first_answer_ms = clamped_ms(settings.integer(section, "first_answer_ms"), 0, 60000);
    options.hold_off_ms = clamped_ms(settings.integer(section, "hold_off_ms"), 0, 3600000);
    options.commands_per_connection = clamped_ms(settings.integer(section, "commands_per_connection"), 0, 1000000);
    read_terminator(options.terminator, settings.text(section, "terminator"));
    return options;
}

// The pattern is read once from left to right, and inserted text is not scanned again: a `state`
// holding "{value}" goes out as it is. Each remove_prefix() count is the length of the placeholder
// just matched, so both must change together.
Command::Command(std::string_view pattern, int channel, double value, std::string_view state)
{
    LineText out{text_, sizeof text_};
    while (!pattern.empty()) {
        if (pattern.starts_with("{channel1}")) {
            // Widened before adding 1, so that the largest int does not overflow.
            put_integer(out, static_cast<std::int64_t>(channel) + 1);
            pattern.remove_prefix(10);
        } else if (pattern.starts_with("{channel}")) {
            put_integer(out, channel);
            pattern.remove_prefix(9);
        } else if (pattern.starts_with("{value}")) {
            put_shortest_number(out, value);
            pattern.remove_prefix(7);
        } else if (pattern.starts_with("{state}")) {
            out.put(state);
            pattern.remove_prefix(7);
        } else {
            // Anything that is not a known placeholder, an unknown "{name}" included, is copied
            // character by character.
            out.put(pattern.front());
            pattern.remove_prefix(1);
        }
    }
    size_ = out.size;
}

void Link::configure(const LinkOptions& options)
{
    const LockGuard hold(lock_);
    close_locked();
    options_ = options;
    configured_ = true;
    // Generation 0 marks the options as the device's own, which keeps ready() from replacing them
    // when the settings change.
    settings_generation_ = 0;
    hold_off_until_.store(0, std::memory_order_relaxed);
}

// Takes no lock, so a call can be turned away while another one is waiting for the instrument. The
// stored time is not cleared when it passes; the comparison with the clock simply turns false.
bool Link::holding_off() const
{
    const std::int64_t until = hold_off_until_.load(std::memory_order_relaxed);
    return until != 0 && link_clock() < until;
}

void Link::close()
{
    const LockGuard hold(lock_);
    close_locked();
}

// The caller holds the lock. Everything that belongs to one connection is reset here, including
// the command count and whether an answer has come, so the next connection starts afresh. With no
// connection open it only resets the fields, so calling it twice does no harm. The hold-off is
// left alone.
void Link::close_locked()
{
    if (kind_ == Kind::tcp) tcp_close(socket_);
    if (kind_ == Kind::serial) serial_close(serial_);
    kind_ = Kind::none;
    socket_ = -1;
    serial_ = nullptr;
    pending_size_ = 0;
    commands_sent_ = 0;
    answered_ = false;
}

// The caller holds the lock. This is the one place that starts a hold-off, so a path that only
// calls close_locked() may connect again at once.
void Link::fail(const char* what)
{
    close_locked();
    trace_link(options_, what);
    if (options_.failures_in_detail) {
        char port[160];
        LineText out{port, sizeof port};
        put_port(out, options_);
        port[out.size] = '\0';
        report_no_answer(port, what, options_.hold_off_ms);
    }
    // The extra tick keeps the end later than now even if hold_off_ms is 0, so calls within the
    // same tick still give no answer.
    hold_off_until_.store(link_clock() + link_ticks_of_ms(options_.hold_off_ms) + 1, std::memory_order_relaxed);
}

// Takes the lock itself, so it must be called after ask() has returned and not from code that
// already holds the lock. The connection is closed and the hold-off starts, as for a timeout.
void Link::refuse(std::string_view command, const AnswerLine& answer)
{
    const LockGuard hold(lock_);
    char what[200];
    LineText out{what, sizeof what};
    out.put("unreadable answer to '");
    put_escaped_bytes(out, command.substr(0, 40));
    out.put("': '");
    put_escaped_bytes(out, answer.text().substr(0, 60));
    out.put('\'');
    what[out.size] = '\0';
    fail(what);
}

bool Link::ready()
{
    // The settings' options, read again when changed settings were
    // applied: the link then connects anew with them. Options a device gave
    // (configure()) stay.
    if (!configured_ || (settings_generation_ != 0 && settings_generation_ != settings_generation())) {
        close_locked();
        // Noted before the settings are read: if they change in between, the next command sees a
        // different generation and reads them again, instead of missing the change.
        settings_generation_ = settings_generation();
        options_ = link_options(section_);
        configured_ = true;
    }
    if (kind_ != Kind::none) return true;
    // This deadline bounds the TCP connection only; opening a serial port is not given one.
    const std::int64_t deadline = link_clock() + link_ticks_of_ms(options_.connect_timeout_ms);
    const char* problem = nullptr;
    if (options_.serial[0]) {
        serial_ = serial_open(options_.serial, options_.baud, problem);
        if (serial_) kind_ = Kind::serial;
    } else {
        socket_ = tcp_connect(options_.host, options_.port, deadline, problem);
        if (socket_ != -1) kind_ = Kind::tcp;
    }
    if (kind_ == Kind::none) {
        char what[120] = "connect: ";
        // strncat writes a NUL after the characters it appends, hence the 1 taken off: "connect: "
        // is 9 long, which leaves 120 - 9 - 1 = 110 for the reason.
        std::strncat(what, problem ? problem : "failed", sizeof what - std::strlen(what) - 1);
        fail(what);
        return false;
    }
    trace_link(options_, "connected");
    return true;
}

bool Link::drop_stale_input()
{
    // Both the bytes already read and those waiting in the transport go. Otherwise an extra line
    // sent after the last answer would be taken as the answer to the next command.
    pending_size_ = 0;
    if (kind_ == Kind::serial) serial_drop_input(serial_);
    if (kind_ != Kind::tcp || tcp_drop_input(socket_)) return true;
    // The instrument closed the connection since the last command (it was
    // restarted, say): connect again at once, no failure yet.
    close_locked();
    trace_link(options_, "closed by the instrument");
    return ready();
}

// Whatever is not TCP is treated as serial, so this and write_all() need an open connection.
int Link::read_some(char* buffer, std::size_t size, std::int64_t deadline)
{
    if (kind_ == Kind::tcp) return tcp_read(socket_, buffer, size, deadline);
    return serial_read(serial_, buffer, size, deadline);
}

bool Link::write_all(std::string_view bytes, std::int64_t deadline)
{
    if (kind_ == Kind::tcp) return tcp_write(socket_, bytes, deadline);
    return serial_write(serial_, bytes, deadline);
}

Link::Outcome Link::read_line(AnswerLine& line, std::int64_t deadline, int waited_ms)
{
    // The line ends at the terminator's last byte ("\n" of "\r\n"), and a
    // "\r" before it is dropped: an instrument that ends its answers with
    // "\r\n" reads as one that ends them with "\n".
    const char end = options_.terminator[std::strlen(options_.terminator) - 1];
    line.size_ = 0;
    bool any_byte = false;
    for (;;) {
        for (std::size_t i = 0; i < pending_size_; ++i) {
            if (pending_[i] != end) continue;
            std::size_t n = i;
            if (n > 0 && pending_[n - 1] == '\r') --n;
            if (n >= AnswerLine::kCapacity) n = AnswerLine::kCapacity - 1;
            std::memcpy(line.text_, pending_, n);
            line.size_ = n;
            // The bytes after the terminator move to the front; the ranges may overlap, hence
            // memmove. With "1.5\r\n2" pending, i is 4 and n is 3: the line is "1.5" and "2"
            // remains.
            std::memmove(pending_, pending_ + i + 1, pending_size_ - i - 1);
            pending_size_ -= i + 1;
            answered_ = true;
            return Outcome::done;
        }
        if (pending_size_ == sizeof pending_) pending_size_ = 0;  // a line too long for any answer: dropped
        // The deadline is a fixed point in time, so an answer that arrives in small pieces does
        // not prolong the wait.
        const int got = read_some(pending_ + pending_size_, sizeof pending_ - pending_size_, deadline);
        if (got == 0) {
            char what[60];
            LineText out{what, sizeof what};
            out.put("timed out after ");
            put_integer(out, waited_ms);
            out.put(" ms");
            what[out.size] = '\0';
            fail(what);
            return Outcome::failed;
        }
        if (got < 0) {
            // Only a TCP connection closed before any byte of this answer is worth a second try.
            // Once part of a line has come, or on a serial port, the loss is a failure.
            if (!any_byte && kind_ == Kind::tcp) return Outcome::closed_early;
            fail("connection lost");
            return Outcome::failed;
        }
        any_byte = true;
        pending_size_ += static_cast<std::size_t>(got);
    }
}

bool Link::start_command()
{
    // Ahead of an instrument that closes after so many commands: a new
    // connection before the one its watchdog would end.
    if (kind_ != Kind::none && options_.commands_per_connection > 0 && commands_sent_ > 0 &&
        commands_sent_ + 1 >= options_.commands_per_connection) {
        // With a limit of 5, four commands go out; before the fifth, 4 + 1 >= 5 closes the
        // connection. With a limit of 1, each command gets its own connection, and the test for
        // commands_sent_ > 0 keeps a fresh one from being closed unused.
        close_locked();
        trace_link(options_, "reconnecting before the instrument's command limit");
    }
    return ready() && drop_stale_input();
}

Link::Outcome Link::exchange(std::string_view command, AnswerLine* answer, int timeout_ms)
{
    // The 4 extra bytes leave room for the terminator, whose own array holds 4 with its NUL. A
    // longer command is cut at kCapacity.
    char message[AnswerLine::kCapacity + 4];
    const std::size_t n = command.size() < AnswerLine::kCapacity ? command.size() : AnswerLine::kCapacity;
    std::memcpy(message, command.data(), n);
    const std::size_t terminator_size = std::strlen(options_.terminator);
    std::memcpy(message + n, options_.terminator, terminator_size);
    // The first answer of a connection may take first_answer_ms.
    int wait_ms = timeout_ms < 0 ? options_.timeout_ms : timeout_ms;
    // With timeout_ms 100 and first_answer_ms 300, asks wait up to 300 ms until a line has come on
    // this connection, then 100. A send() does not use up the longer wait, and a shorter timeout
    // passed by the caller is raised too.
    if (answer && !answered_ && options_.first_answer_ms > wait_ms) wait_ms = options_.first_answer_ms;
    // One deadline covers both the write and the answer.
    const std::int64_t deadline = link_clock() + link_ticks_of_ms(wait_ms);
    ++commands_sent_;
    if (!write_all(std::string_view(message, n + terminator_size), deadline)) {
        // A refused TCP write is reported as an early close without calling fail(), so that the
        // caller can try again on a new connection.
        if (kind_ == Kind::tcp) return Outcome::closed_early;
        fail("write refused");
        return Outcome::failed;
    }
    if (!answer) return Outcome::done;
    return read_line(*answer, deadline, wait_ms);
}

std::optional<AnswerLine> Link::ask(std::string_view command, int timeout_ms)
{
    if (holding_off()) return std::nullopt;  // the look at the clock, and nothing more
    const LockGuard hold(lock_);
    // Looked at again under the lock: the call that held it may just have failed, and without this
    // each waiting call would go through its own timeout.
    if (holding_off()) return std::nullopt;
    std::optional<AnswerLine> line(std::in_place);
    for (int attempt = 0;; ++attempt) {
        if (!start_command()) return std::nullopt;
        const Outcome outcome = exchange(command, &*line, timeout_ms);
        if (outcome == Outcome::done) break;
        // Outcome::failed means fail() has already run and the hold-off has started, so there is
        // nothing to add here.
        if (outcome == Outcome::failed) return std::nullopt;
        // Closed by the instrument before it answered: once more, on a new
        // connection.
        if (attempt > 0) {
            // The second early close in a row counts as a failure; this ends the loop after two
            // attempts.
            fail("connection lost");
            return std::nullopt;
        }
        close_locked();
        trace_link(options_, "closed by the instrument before answering: sending again");
    }
    return line;
}

// True means that the bytes were written, not that the instrument accepted the command. The retry
// follows the same rules as in ask().
bool Link::send(std::string_view command)
{
    if (holding_off()) return false;
    const LockGuard hold(lock_);
    if (holding_off()) return false;
    for (int attempt = 0;; ++attempt) {
        if (!start_command()) return false;
        // Without an answer to fill, exchange() returns right after the write; -1 makes the
        // options' timeout_ms the limit for that write.
        const Outcome outcome = exchange(command, nullptr, -1);
        if (outcome == Outcome::done) return true;
        if (outcome == Outcome::failed) return false;
        if (attempt > 0) {
            fail("write refused");
            return false;
        }
        close_locked();
        trace_link(options_, "closed by the instrument: sending again");
    }
}

}  // namespace fictif::kit
