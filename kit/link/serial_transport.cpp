// Serial ports: libserialport on Linux (termios for a device it does not
// list, such as a pseudo-terminal); on Windows the Win32 comm API,
// whose port is a file ("\\.\COM3") with timeouts of its own. Debian's
// libserialport cannot be built for the MinGW targets (its source package
// is not reachable), and the comm API is all it would call there.
#include <cstring>

#include "transport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <libserialport.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#endif

namespace fictif::kit {

#ifdef _WIN32

// Returns the port's HANDLE as an opaque pointer, or null with `problem` set; the caller owns it
// until serial_close. No read or write timeouts are set here, since serial_read and serial_write
// each set their own before every transfer.
void* serial_open(const char* name, int baud, const char*& problem)
{
    // The device prefix takes 4 of the 160 characters, so strncat may add 160 - 4 - 1 = 155 from
    // the name and still has room for its terminator. The prefix is what lets ports above COM9
    // open.
    char path[160] = "\\\\.\\";
    std::strncat(path, name, sizeof path - std::strlen(path) - 1);
    // Share mode 0 makes the open exclusive: a port held by another program fails here, hence "or
    // in use".
    HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        problem = "no such port, or in use";
        return nullptr;
    }
    DCB state{};
    state.DCBlength = sizeof state;
    // Starting from the port's current state keeps the fields that are not set below.
    GetCommState(port, &state);
    state.BaudRate = static_cast<DWORD>(baud);
    state.ByteSize = 8;
    state.Parity = NOPARITY;
    state.StopBits = ONESTOPBIT;
    state.fBinary = TRUE;
    state.fParity = FALSE;
    state.fOutxCtsFlow = FALSE;
    state.fOutxDsrFlow = FALSE;
    state.fDtrControl = DTR_CONTROL_ENABLE;
    state.fRtsControl = RTS_CONTROL_ENABLE;
    state.fOutX = FALSE;
    state.fInX = FALSE;
    if (!SetCommState(port, &state)) {
        problem = "cannot set the baud rate";
        CloseHandle(port);
        return nullptr;
    }
    return port;
}

void serial_close(void* port) { CloseHandle(static_cast<HANDLE>(port)); }

void serial_drop_input(void* port) { PurgeComm(static_cast<HANDLE>(port), PURGE_RXCLEAR); }

// Returns the number of bytes read, 0 when none came in time, -1 on an error.
int serial_read(void* port, char* buffer, std::size_t size, std::int64_t deadline)
{
    // Returns as soon as a byte has come, or at the deadline.
    COMMTIMEOUTS timeouts{};
    // MAXDWORD in both the interval and the multiplier, with a constant between them and 0, is the
    // comm API's special case: ReadFile hands over what is already buffered, or else waits up to
    // the constant for the first byte.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(ms_until(deadline));
    // That special case needs a constant above 0, so a deadline already passed returns here
    // without looking at the buffer.
    if (timeouts.ReadTotalTimeoutConstant == 0) return 0;
    if (!SetCommTimeouts(static_cast<HANDLE>(port), &timeouts)) return -1;
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(port), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
    return static_cast<int>(got);
}

bool serial_write(void* port, std::string_view bytes, std::int64_t deadline)
{
    COMMTIMEOUTS timeouts{};
    // The 1 ms added keeps the constant above 0: with the multiplier also 0, a zero would mean no
    // write timeout at all, and a late call could block for good.
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(ms_until(deadline)) + 1;
    SetCommTimeouts(static_cast<HANDLE>(port), &timeouts);
    DWORD written = 0;
    // A write that times out can still succeed with fewer bytes, so the count is compared too.
    return WriteFile(static_cast<HANDLE>(port), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

#else

// A port libserialport knows (a UART, a USB adapter), or, for a device it
// does not list (a pseudo-terminal, as socat makes), the same settings
// through termios.
struct SerialPort {
    // Non-null selects libserialport in each function below, and `fd` is then unused.
    sp_port* port = nullptr;
    // Used only when `port` is null.
    int fd = -1;
};

// termios takes speed codes rather than plain numbers. B0, which would mean "hang up" if it were
// set, serves here as the mark of a rate without a code, and serial_open refuses it.
speed_t speed_of(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

// Tries libserialport first and falls back to termios only when the name lookup fails; a port that
// is found but cannot be opened or configured is an error, with no second try.
void* serial_open(const char* name, int baud, const char*& problem)
{
    sp_port* port = nullptr;
    if (sp_get_port_by_name(name, &port) == SP_OK) {
        if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
            problem = "cannot open the port";
            sp_free_port(port);
            return nullptr;
        }
        if (sp_set_baudrate(port, baud) != SP_OK || sp_set_bits(port, 8) != SP_OK ||
            sp_set_parity(port, SP_PARITY_NONE) != SP_OK || sp_set_stopbits(port, 1) != SP_OK ||
            sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) != SP_OK) {
            problem = "cannot set the port's baud rate and format";
            // Undone in reverse order: sp_close for sp_open, then sp_free_port for the lookup.
            sp_close(port);
            sp_free_port(port);
            return nullptr;
        }
        return new (std::nothrow) SerialPort{port, -1};
    }
    // O_NOCTTY keeps the device from becoming the process's controlling terminal; O_NONBLOCK lets
    // open return without a carrier and leaves the waiting to poll, where the deadline applies.
    const int fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = "no such port";
        return nullptr;
    }
    termios settings{};
    if (tcgetattr(fd, &settings) != 0 || speed_of(baud) == B0) {
        // The rate is tested first, so when both checks fail the baud rate is what gets reported.
        problem = speed_of(baud) == B0 ? "a baud rate the port cannot take" : "not a serial port";
        close(fd);
        return nullptr;
    }
    // Raw mode: no echo, line editing or newline translation, so binary bytes pass unchanged.
    cfmakeraw(&settings);
    cfsetispeed(&settings, speed_of(baud));
    cfsetospeed(&settings, speed_of(baud));
    // CLOCAL ignores the modem control lines, which a three-wire cable leaves unconnected; CREAD
    // turns the receiver on.
    settings.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd, TCSANOW, &settings);
    return new (std::nothrow) SerialPort{nullptr, fd};
}

// Releases by the same route that opened the port, then frees the handle, which must not be used
// again.
void serial_close(void* handle)
{
    auto* serial = static_cast<SerialPort*>(handle);
    if (serial->port) {
        sp_close(serial->port);
        sp_free_port(serial->port);
    } else {
        close(serial->fd);
    }
    delete serial;
}

void serial_drop_input(void* handle)
{
    auto* serial = static_cast<SerialPort*>(handle);
    if (serial->port) sp_flush(serial->port, SP_BUF_INPUT);
    else tcflush(serial->fd, TCIFLUSH);
}

int serial_read(void* handle, char* buffer, std::size_t size, std::int64_t deadline)
{
    auto* serial = static_cast<SerialPort*>(handle);
    const int ms = ms_until(deadline);
    // Needed before the libserialport call, where a timeout of 0 means wait without limit.
    if (ms == 0) return 0;
    if (serial->port) {
        const sp_return got = sp_blocking_read_next(serial->port, buffer, size, static_cast<unsigned>(ms));
        return got < 0 ? -1 : static_cast<int>(got);
    }
    pollfd watched{serial->fd, POLLIN, 0};
    const int ready = poll(&watched, 1, ms);
    // An interrupted poll gives 0 just as a timeout does, so 0 can come back before the deadline.
    if (ready == 0 || (ready < 0 && errno == EINTR)) return 0;
    if (ready < 0) return -1;
    const ssize_t got = read(serial->fd, buffer, size);
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    // Reading 0 bytes after poll reported the descriptor ready means the other end hung up, so it
    // counts as a lost port, not as a timeout.
    return got <= 0 ? -1 : static_cast<int>(got);
}

// True only when every byte was accepted; after false, some of them may already have gone out.
bool serial_write(void* handle, std::string_view bytes, std::int64_t deadline)
{
    auto* serial = static_cast<SerialPort*>(handle);
    if (serial->port) {
        // One more millisecond for the same reason as in serial_read: 0 would wait without limit.
        const unsigned ms = static_cast<unsigned>(ms_until(deadline)) + 1;
        const sp_return sent = sp_blocking_write(serial->port, bytes.data(), bytes.size(), ms);
        return sent == static_cast<sp_return>(bytes.size());
    }
    // A write may take only part: of 10 bytes, if 4 are accepted, the next round offers the other
    // 6. Poll is reached only when the device takes nothing.
    while (!bytes.empty()) {
        const ssize_t sent = write(serial->fd, bytes.data(), bytes.size());
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
        pollfd watched{serial->fd, POLLOUT, 0};
        if (poll(&watched, 1, ms_until(deadline)) <= 0) return false;
    }
    return true;
}

#endif

}  // namespace fictif::kit
