// TCP over the system's sockets: a non-blocking socket, each wait a poll
// (select on Windows) bounded by the deadline.
#include <cstring>

#include "transport.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace fictif::kit {
namespace {

#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;

// Winsock, started once per process and kept: ws2_32.dll is pinned, so
// that when the host unloads this driver (the last user of ws2_32, whose
// unload would end Winsock for the process) and loads it again, sockets
// still work.
INIT_ONCE winsock_once = INIT_ONCE_STATIC_INIT;
bool winsock_ready = false;
BOOL CALLBACK start_winsock(PINIT_ONCE, PVOID, PVOID*)
{
    HMODULE pinned = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"ws2_32.dll", &pinned);
    WSADATA data;
    winsock_ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    return TRUE;
}

bool would_block() { return WSAGetLastError() == WSAEWOULDBLOCK; }

// Waits until the socket can be read (or written); false at the deadline
// or on an error.
bool wait_for(Socket socket, bool write, std::int64_t deadline)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    fd_set errors;
    FD_ZERO(&errors);
    FD_SET(socket, &errors);
    const int ms = ms_until(deadline);
    timeval timeout{ms / 1000, ms % 1000 * 1000};
    return select(0, write ? nullptr : &set, write ? &set : nullptr, &errors, &timeout) > 0 && !FD_ISSET(socket, &errors);
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;

bool would_block() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS; }

bool wait_for(Socket socket, bool write, std::int64_t deadline)
{
    pollfd watched{socket, static_cast<short>(write ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int ready = poll(&watched, 1, ms_until(deadline));
        if (ready < 0 && errno == EINTR) continue;
        return ready > 0;
    }
}
#endif

void close_socket(Socket socket)
{
#ifdef _WIN32
    closesocket(socket);
#else
    ::close(socket);
#endif
}

}  // namespace

std::intptr_t tcp_connect(const char* host, int port, std::int64_t deadline, const char*& problem)
{
#ifdef _WIN32
    InitOnceExecuteOnce(&winsock_once, start_winsock, nullptr, nullptr);
    if (!winsock_ready) {
        problem = "no Winsock";
        return -1;
    }
#endif
    // A numeric address is read at once; a name goes to the resolver,
    // which has no deadline of its own: give an address where you can.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    if (inet_pton(AF_INET, host, &address.sin_addr) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
            problem = "unknown host";
            return -1;
        }
        address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
        freeaddrinfo(found);
    }
    const Socket socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket == kNoSocket) {
        problem = "no socket";
        return -1;
    }
#ifdef _WIN32
    u_long non_blocking = 1;
    ioctlsocket(socket, FIONBIO, &non_blocking);
#else
    fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
    fcntl(socket, F_SETFD, FD_CLOEXEC);
#endif
    // Commands are small and each waits for its answer: send at once.
    int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (!would_block()) {
            problem = "refused";
            close_socket(socket);
            return -1;
        }
        if (!wait_for(socket, true, deadline)) {
            int error = 0;
            socklen_t size = sizeof error;
            getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            problem = error != 0 ? "refused" : "timed out";
            close_socket(socket);
            return -1;
        }
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
        if (error != 0) {
            problem = "refused";
            close_socket(socket);
            return -1;
        }
    }
    return static_cast<std::intptr_t>(socket);
}

void tcp_close(std::intptr_t socket) { close_socket(static_cast<Socket>(socket)); }

bool tcp_drop_input(std::intptr_t handle)
{
    const auto socket = static_cast<Socket>(handle);
    char stale[256];
    for (int rounds = 0; rounds < 64; ++rounds) {
        const auto got = recv(socket, stale, sizeof stale, 0);
        if (got == 0) return false;
        if (got < 0) return true;  // nothing waiting
    }
    return true;
}

int tcp_read(std::intptr_t handle, char* buffer, std::size_t size, std::int64_t deadline)
{
    const auto socket = static_cast<Socket>(handle);
    for (;;) {
#ifdef _WIN32
        const int got = recv(socket, buffer, static_cast<int>(size), 0);
#else
        const auto got = recv(socket, buffer, size, 0);
#endif
        if (got > 0) return static_cast<int>(got);
        if (got == 0) return -1;  // the peer closed
        if (!would_block()) return -1;
        if (ms_until(deadline) == 0 || !wait_for(socket, false, deadline)) return ms_until(deadline) == 0 ? 0 : -1;
    }
}

bool tcp_write(std::intptr_t handle, std::string_view bytes, std::int64_t deadline)
{
    const auto socket = static_cast<Socket>(handle);
    while (!bytes.empty()) {
#ifdef _WIN32
        const int sent = ::send(socket, bytes.data(), static_cast<int>(bytes.size()), 0);
#else
        const auto sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);  // a closed peer is an error, not a signal
#endif
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            continue;
        }
        if (sent < 0 && would_block() && wait_for(socket, true, deadline)) continue;
        return false;
    }
    return true;
}

}  // namespace fictif::kit
