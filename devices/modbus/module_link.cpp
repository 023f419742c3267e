// The module link over libmodbus: connecting, the requests, and the hold-off after a failure.
#include "module_link.h"

#include <cerrno>
#include <string>

#include <modbus.h>

#include "device_state.h"
#include "trace.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace modbus_device {
namespace {

#ifdef _WIN32
// ws2_32.dll is loaded with the driver and would be unloaded with it,
// taking the state WSAStartup made (which libmodbus never ends) with it: a
// host that unloads the driver and loads it again would find its sockets
// broken. Pinned at the first connection, it stays for the process's life.
void pin_winsock()
{
    // The exchange lets one caller through, once; later connections return at once.
    static std::atomic<bool> pinned{false};
    if (pinned.exchange(true)) return;
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"ws2_32.dll", &module);
}

// A COM port by the name that opens every port: COM10 and above need the
// device namespace's "\\.\" form, which COM1 to COM9 accept too.
std::string serial_device(const std::string& name)
{
    // Case is ignored, and a bare "COM" is left alone. "COM12" becomes "\\.\COM12"; a name already
    // in that form does not start with COM and passes unchanged.
    if (name.size() > 3 && (name[0] == 'C' || name[0] == 'c') && (name[1] == 'O' || name[1] == 'o') &&
        (name[2] == 'M' || name[2] == 'm'))
        return "\\\\.\\" + name;
    return name;
}
#else
std::string serial_device(const std::string& name) { return name; }
#endif

// "modbus: <text>" in the trace, if it is on.
template <class... Parts>
void trace(const Parts&... parts)
{
    if (!fictif::kit::trace_on()) return;
    std::string text = "modbus: ";
    (text.append(parts), ...);
    fictif::kit::trace_event(text);
}

// libmodbus reports a module's exception reply as MODBUS_ENOBASE plus the exception code. Its own
// errors, such as a bad CRC, are numbered above that range and so count as no answer.
bool is_exception(int error) { return error > MODBUS_ENOBASE && error <= MODBUS_ENOBASE + MODBUS_EXCEPTION_GATEWAY_TARGET; }

}  // namespace

ModuleLink::~ModuleLink()
{
    if (context_) {
        modbus_close(context_);
        modbus_free(context_);
    }
}

void ModuleLink::configure(const Link& link)
{
    if (context_) {
        modbus_close(context_);
        modbus_free(context_);
        context_ = nullptr;
    }
    held_off_until_.store(0, std::memory_order_relaxed);
    link_ = &link;
    std::string where;
    if (link.transport == Link::Transport::tcp) where.append(link.host).append(":").append(std::to_string(link.port));
    else where.append(link.serial);
    const std::size_t n = where.size() < sizeof where_ - 1 ? where.size() : sizeof where_ - 1;
    where.copy(where_, n);
    where_[n] = '\0';
}

void ModuleLink::report(const Asked& asked, const char* what, bool held_off)
{
    std::string text;
    if (asked.what) {
        text.append(asked.what).append(" ").append(std::to_string(asked.address));
        text.append(" x").append(std::to_string(asked.count)).append(": ");
    }
    text.append(what);
    if (held_off) {
        fictif::kit::report_no_answer(where_, text.c_str(), link_ ? link_->hold_off_ms : 1000);
    } else {
        fictif::kit::report_failure(where_, text.c_str());
    }
}

bool ModuleLink::connect()
{
    if (context_) return true;
    if (!link_) return false;
#ifdef _WIN32
    pin_winsock();
#endif
    if (link_->transport == Link::Transport::tcp) {
        const std::string port = std::to_string(link_->port);
        context_ = modbus_new_tcp_pi(link_->host.c_str(), port.c_str());
    } else {
        context_ = modbus_new_rtu(serial_device(link_->serial).c_str(), link_->baud, link_->parity,
                                  link_->data_bits, link_->stop_bits);
    }
    if (!context_) {
        report({nullptr, 0, 0}, (std::string("cannot open: ") + modbus_strerror(errno)).c_str(), true);
        return false;
    }
    const auto seconds = static_cast<std::uint32_t>(link_->timeout_ms / 1000);
    const auto micros = static_cast<std::uint32_t>(link_->timeout_ms % 1000 * 1000);
    modbus_set_response_timeout(context_, seconds, micros);
    modbus_set_byte_timeout(context_, seconds, micros);
    modbus_set_slave(context_, link_->unit);
    std::string where;
    if (link_->transport == Link::Transport::tcp) where.append(link_->host).append(":").append(std::to_string(link_->port));
    else where.append(link_->serial).append(" at ").append(std::to_string(link_->baud)).append(" bauds");
    if (modbus_connect(context_) != 0) {
        const int error = errno;
        trace("connect ", where, " unit ", std::to_string(link_->unit), ": ", modbus_strerror(error));
        report({nullptr, 0, 0}, (std::string("cannot connect: ") + modbus_strerror(error)).c_str(), true);
        modbus_free(context_);
        context_ = nullptr;
        return false;
    }
    trace("connect ", where, " unit ", std::to_string(link_->unit), ": connected");
    return true;
}

void ModuleLink::fail()
{
    if (context_) {
        modbus_close(context_);
        modbus_free(context_);
        context_ = nullptr;
    }
    const int hold_off = link_ ? link_->hold_off_ms : 1000;
    // 0 is "never held off": a hold-off that would end at 0 ends at 1.
    const std::int64_t until = fictif::kit::monotonic_ms() + hold_off;
    held_off_until_.store(until == 0 ? 1 : until, std::memory_order_relaxed);
    trace("held off for ", std::to_string(hold_off), " ms");
}

template <class Request>
Outcome ModuleLink::request(const Asked& asked, const Request& send)
{
    if (held_off()) return {Outcome::Status::held_off, 0};
    if (!connect()) {
        // connect() said why, if it got as far as trying.
        if (!link_) report(asked, "no settings to connect with", true);
        fail();
        return {Outcome::Status::failed, 0};
    }
    errno = 0;
    const bool done = send(context_) >= 0;
    const int error = errno;
    const auto traced = [&](const auto&... outcome) {
        trace(asked.what, " ", std::to_string(asked.address), " x", std::to_string(asked.count), ": ", outcome...);
    };
    if (done) {
        traced("ok");
        return {Outcome::Status::done, 0};
    }
    // An exception reply is an answer: the connection is sound.
    if (is_exception(error)) {
        const int code = error - MODBUS_ENOBASE;
        traced("exception ", std::to_string(code), " (", modbus_strerror(error), ")");
        report(asked, ("exception " + std::to_string(code) + " (" + modbus_strerror(error) + ")").c_str(), false);
        return {Outcome::Status::exception, code};
    }
    traced("no answer: ", modbus_strerror(error));
    if (error == ETIMEDOUT) {
        // A module that hangs, or a unit id nobody answers to on a gateway.
        report(asked, ("timed out after " + std::to_string(link_->timeout_ms) + " ms waiting for unit " +
                       std::to_string(link_->unit)).c_str(), true);
    } else {
        report(asked, modbus_strerror(error), true);
    }
    fail();
    return {Outcome::Status::failed, 0};
}

Outcome ModuleLink::read_registers(Table table, int address, int count, std::uint16_t* out)
{
    return request({table == Table::input ? "read input" : "read holding", address, count}, [&](modbus_t* c) {
        return table == Table::input ? modbus_read_input_registers(c, address, count, out)
                                     : modbus_read_registers(c, address, count, out);
    });
}

Outcome ModuleLink::read_bit(Table table, int address, bool& out)
{
    std::uint8_t bit = 0;
    const Outcome outcome = request({table == Table::coil ? "read coil" : "read discrete", address, 1}, [&](modbus_t* c) {
        return table == Table::coil ? modbus_read_bits(c, address, 1, &bit) : modbus_read_input_bits(c, address, 1, &bit);
    });
    // After a failure the bit is still 0 and out becomes false, so callers must look at the
    // outcome before using it.
    out = bit != 0;
    return outcome;
}

Outcome ModuleLink::write_registers(int address, int count, const std::uint16_t* values)
{
    return request({"write holding", address, count}, [&](modbus_t* c) {
        // One register goes out as a single-register write. A two-register value goes in one
        // request, so its halves are never sent separately.
        return count == 1 ? modbus_write_register(c, address, values[0]) : modbus_write_registers(c, address, count, values);
    });
}

Outcome ModuleLink::write_bit(int address, bool value)
{
    return request({value ? "write coil on" : "write coil off", address, 1},
                   [&](modbus_t* c) { return modbus_write_bit(c, address, value ? 1 : 0); });
}

}  // namespace modbus_device
