// The connection to a Modbus module, over libmodbus: opened at the first
// request (never while the driver loads), closed after a request that
// fails, and then held off: for hold_off_ms every request fails at once,
// without touching the network, so that a host reading every channel of an
// unplugged module waits for one timeout, not one per channel. The next
// request after the hold-off connects again.
//
// With the kit's trace on, each connection and each request is an event of
// the trace, with its outcome: "modbus: read holding 10 x2: exception 2
// (Illegal data address)". A failure is the device's state too, which its
// detail shows until a call answers: "no answer from 127.0.0.1:502 since
// 14:03:07: read input 100 x1: timed out after 200 ms waiting for unit 7;
// next try in 0.8 s".
//
// Not thread-safe: the device calls it under its lock. held_off() alone may
// be asked from any thread.
#ifndef FICTIF_DEVICES_MODBUS_MODULE_LINK_H
#define FICTIF_DEVICES_MODBUS_MODULE_LINK_H

#include <atomic>
#include <cstdint>

#include "module_config.h"
#include "monotonic_ticks.h"

typedef struct _modbus modbus_t;

namespace modbus_device {

// How a request ended.
struct Outcome {
    enum class Status : unsigned char {
        done,       // the module answered
        exception,  // the module answered with an exception reply: `code`
        failed,     // no answer (no connection, timeout, garbled reply): held off
        held_off,   // not sent: the link is held off after a failure
    };
    Status status = Status::failed;
    int code = 0;  // the exception code (2: illegal data address, 6: device busy ...)

    bool ok() const { return status == Status::done; }
};

class ModuleLink {
public:
    constexpr ModuleLink() = default;
    ~ModuleLink();
    ModuleLink(const ModuleLink&) = delete;
    ModuleLink& operator=(const ModuleLink&) = delete;

    // The link's settings, before the first request, or new ones: a
    // connection open is closed, a hold-off ends, and the next request
    // connects with them.
    void configure(const Link& link);

    // Whether requests fail at once now, after a failure: a load and a
    // clock reading, for the device to answer before it takes its lock.
    bool held_off() const
    {
        const std::int64_t until = held_off_until_.load(std::memory_order_relaxed);
        return until != 0 && fictif::kit::monotonic_ms() < until;
    }

    // `count` registers (1 or 2) from `address` of `table` (input or
    // holding); one bit of `table` (coil or discrete).
    Outcome read_registers(Table table, int address, int count, std::uint16_t* out);
    Outcome read_bit(Table table, int address, bool& out);
    // Holding registers (one is written with function 6, two with 16), a
    // coil (function 5).
    Outcome write_registers(int address, int count, const std::uint16_t* values);
    Outcome write_bit(int address, bool value);

private:
    // What a request asks, for the trace: "read holding", 10, 2.
    struct Asked {
        const char* what;
        int address;
        int count;
    };
    template <class Request>
    Outcome request(const Asked& asked, const Request& send);
    bool connect();
    void fail();

    // Why a request failed, for the device's detail: "127.0.0.1:5020",
    // "read input 100 x1", what went wrong.
    void report(const Asked& asked, const char* what, bool held_off);

    const Link* link_ = nullptr;
    char where_[160] = "";  // "127.0.0.1:502", "COM3"
    modbus_t* context_ = nullptr;
    std::atomic<std::int64_t> held_off_until_{0};
};

}  // namespace modbus_device

#endif
