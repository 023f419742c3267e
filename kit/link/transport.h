// The link's transports: a TCP socket (the system's sockets) and a serial
// port (libserialport on Linux, the Win32 comm API on Windows). Each read
// and write waits until a deadline on the link's clock, never longer.
#ifndef FICTIF_KIT_LINK_TRANSPORT_H
#define FICTIF_KIT_LINK_TRANSPORT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fictif::kit {

// A connected socket, or -1 with `problem` set ("refused", "timed out").
std::intptr_t tcp_connect(const char* host, int port, std::int64_t deadline, const char*& problem);
void tcp_close(std::intptr_t socket);
// Drops what waits to be read; false if the peer has closed.
bool tcp_drop_input(std::intptr_t socket);
// Bytes read (> 0), 0 at the deadline, < 0 when the connection is lost.
int tcp_read(std::intptr_t socket, char* buffer, std::size_t size, std::int64_t deadline);
bool tcp_write(std::intptr_t socket, std::string_view bytes, std::int64_t deadline);

// An open port (8 data bits, no parity, 1 stop bit, no flow control), or
// null with `problem` set.
void* serial_open(const char* name, int baud, const char*& problem);
void serial_close(void* port);
void serial_drop_input(void* port);
int serial_read(void* port, char* buffer, std::size_t size, std::int64_t deadline);
bool serial_write(void* port, std::string_view bytes, std::int64_t deadline);

// Milliseconds from now to `deadline`, 0 if it has passed.
int ms_until(std::int64_t deadline);

// The shortest text that reads back as `value` (shortest_number.cpp), for
// a command's {value}.
struct LineText;
void put_shortest_number(LineText& out, double value);

}  // namespace fictif::kit

#endif
