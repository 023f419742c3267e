// Serial ports: libserialport on Linux; on Windows the Win32 comm API,
// whose port is a file ("\\.\COM3") with timeouts of its own. Debian's
// libserialport cannot be built for the MinGW targets (its source package
// is not reachable), and the comm API is all it would call there.
#include <cstring>

#include "transport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <libserialport.h>
#endif

namespace fictif::kit {

#ifdef _WIN32

void* serial_open(const char* name, int baud, const char*& problem)
{
    char path[160] = "\\\\.\\";
    std::strncat(path, name, sizeof path - std::strlen(path) - 1);
    HANDLE port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        problem = "no such port, or in use";
        return nullptr;
    }
    DCB state{};
    state.DCBlength = sizeof state;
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

int serial_read(void* port, char* buffer, std::size_t size, std::int64_t deadline)
{
    // Returns as soon as a byte has come, or at the deadline.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(ms_until(deadline));
    if (timeouts.ReadTotalTimeoutConstant == 0) return 0;
    if (!SetCommTimeouts(static_cast<HANDLE>(port), &timeouts)) return -1;
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(port), buffer, static_cast<DWORD>(size), &got, nullptr)) return -1;
    return static_cast<int>(got);
}

bool serial_write(void* port, std::string_view bytes, std::int64_t deadline)
{
    COMMTIMEOUTS timeouts{};
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(ms_until(deadline)) + 1;
    SetCommTimeouts(static_cast<HANDLE>(port), &timeouts);
    DWORD written = 0;
    return WriteFile(static_cast<HANDLE>(port), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

#else

void* serial_open(const char* name, int baud, const char*& problem)
{
    sp_port* port = nullptr;
    if (sp_get_port_by_name(name, &port) != SP_OK) {
        problem = "no such port";
        return nullptr;
    }
    if (sp_open(port, SP_MODE_READ_WRITE) != SP_OK) {
        problem = "cannot open the port";
        sp_free_port(port);
        return nullptr;
    }
    if (sp_set_baudrate(port, baud) != SP_OK || sp_set_bits(port, 8) != SP_OK ||
        sp_set_parity(port, SP_PARITY_NONE) != SP_OK || sp_set_stopbits(port, 1) != SP_OK ||
        sp_set_flowcontrol(port, SP_FLOWCONTROL_NONE) != SP_OK) {
        problem = "cannot set the port's baud rate and format";
        sp_close(port);
        sp_free_port(port);
        return nullptr;
    }
    return port;
}

void serial_close(void* handle)
{
    auto* port = static_cast<sp_port*>(handle);
    sp_close(port);
    sp_free_port(port);
}

void serial_drop_input(void* port) { sp_flush(static_cast<sp_port*>(port), SP_BUF_INPUT); }

int serial_read(void* port, char* buffer, std::size_t size, std::int64_t deadline)
{
    const int ms = ms_until(deadline);
    if (ms == 0) return 0;
    const sp_return got = sp_blocking_read_next(static_cast<sp_port*>(port), buffer, size, static_cast<unsigned>(ms));
    return got < 0 ? -1 : static_cast<int>(got);
}

bool serial_write(void* port, std::string_view bytes, std::int64_t deadline)
{
    const unsigned ms = static_cast<unsigned>(ms_until(deadline)) + 1;
    const sp_return sent = sp_blocking_write(static_cast<sp_port*>(port), bytes.data(), bytes.size(), ms);
    return sent == static_cast<sp_return>(bytes.size());
}

#endif

}  // namespace fictif::kit
