/* A Modbus TCP server on 127.0.0.1 by libmodbus, the project's own peer for
 * the Modbus driver's tests and benchmark:
 *
 *   modbus_server --port-file FILE [--log FILE] [--rtu DEVICE] [--unit N]
 *
 * It listens on a free port, which it writes to the port file once it
 * accepts connections, and serves several clients at once. With --rtu it
 * is instead unit 17 on the serial port DEVICE (19200 bauds, even parity,
 * 8 data bits, 1 stop bit), and writes 0 to the port file once it is open. Its tables,
 * 200 entries each from address 0, hold values a test can name: holding
 * register i holds 3 x i, input register i holds 1000 + i, coil i is on for
 * an odd i, discrete input i is on when i is a multiple of 3. Holding
 * register 150 answers with the exception "server device busy"; past the
 * tables, requests get "illegal data address". Each connection it accepts
 * and each request it receives is a line of the log ("connection", "request
 * 3 10 2": function, address, count), flushed at once, so that a test can
 * tell when a client reached it. With --unit, a TCP request for another
 * unit gets no reply, as a module behind a gateway that is not there
 * ("request for unit 7: no reply"). */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <modbus.h>

#ifdef _WIN32
#error "the test server runs on the build machine"
#endif
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

enum { kTableSize = 200, kBusyRegister = 150 };

static int usage(void)
{
    fprintf(stderr, "usage: modbus_server --port-file FILE [--log FILE] [--rtu DEVICE] [--unit N]\n");
    return 2;
}

static int serve_rtu(const char* device, const char* port_file, FILE* log, modbus_mapping_t* map);

/* Logs a request and answers it. */
static void answer(modbus_t* ctx, const uint8_t* query, int length, FILE* log, modbus_mapping_t* map)
{
    const int header = modbus_get_header_length(ctx);
    const int function = query[header];
    const int first = query[header + 1] << 8 | query[header + 2];
    const int count = query[header + 3] << 8 | query[header + 4];
    if (log) {
        fprintf(log, "request %d %d %d\n", function, first, count);
        fflush(log);
    }
    if (function == MODBUS_FC_READ_HOLDING_REGISTERS && first <= kBusyRegister && kBusyRegister < first + count)
        modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_SLAVE_OR_SERVER_BUSY);
    else
        modbus_reply(ctx, query, length, map);
}

static int write_port(const char* path, int port)
{
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.part", path);
    FILE* f = fopen(temporary, "w");
    if (!f) return -1;
    fprintf(f, "%d\n", port);
    fclose(f);
    return rename(temporary, path);
}

int main(int argc, char** argv)
{
    const char* port_file = NULL;
    const char* log_file = NULL;
    const char* rtu = NULL;
    int unit = -1; /* any */
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--port-file") == 0 && i + 1 < argc) port_file = argv[++i];
        else if (strcmp(argv[i], "--log") == 0 && i + 1 < argc) log_file = argv[++i];
        else if (strcmp(argv[i], "--rtu") == 0 && i + 1 < argc) rtu = argv[++i];
        else if (strcmp(argv[i], "--unit") == 0 && i + 1 < argc) unit = atoi(argv[++i]);
        else return usage();
    }
    if (!port_file) return usage();
    FILE* log = log_file ? fopen(log_file, "a") : NULL;

    modbus_mapping_t* map = modbus_mapping_new(kTableSize, kTableSize, kTableSize, kTableSize);
    for (int i = 0; i < kTableSize; ++i) {
        map->tab_registers[i] = (uint16_t)(3 * i);
        map->tab_input_registers[i] = (uint16_t)(1000 + i);
        map->tab_bits[i] = (uint8_t)(i % 2);
        map->tab_input_bits[i] = (uint8_t)(i % 3 == 0);
    }

    if (rtu) return serve_rtu(rtu, port_file, log, map);

    /* libmodbus's listener takes a port; a free one is asked of the system
     * with a listening socket of our own. */
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", 0);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    struct sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, 16) != 0 ||
        getsockname(listener, (struct sockaddr*)&address, &size) != 0) {
        perror("modbus_server: listen");
        return 1;
    }
    if (write_port(port_file, ntohs(address.sin_port)) != 0) {
        perror("modbus_server: port file");
        return 1;
    }

    fd_set clients;
    FD_ZERO(&clients);
    FD_SET(listener, &clients);
    int highest = listener;
    uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        fd_set ready = clients;
        if (select(highest + 1, &ready, NULL, NULL, NULL) < 0) {
            if (errno == EINTR) continue;
            perror("modbus_server: select");
            return 1;
        }
        for (int fd = 0; fd <= highest; ++fd) {
            if (!FD_ISSET(fd, &ready)) continue;
            if (fd == listener) {
                const int client = accept(listener, NULL, NULL);
                if (client < 0) continue;
                if (log) {
                    fprintf(log, "connection\n");
                    fflush(log);
                }
                FD_SET(client, &clients);
                if (client > highest) highest = client;
                continue;
            }
            modbus_set_socket(ctx, fd);
            const int length = modbus_receive(ctx, query);
            if (length <= 0) {
                if (length < 0) {
                    close(fd);
                    FD_CLR(fd, &clients);
                }
                continue;
            }
            /* The unit id is the MBAP header's last byte. */
            if (unit >= 0 && query[6] != unit) {
                if (log) {
                    fprintf(log, "request for unit %d: no reply\n", query[6]);
                    fflush(log);
                }
                continue;
            }
            answer(ctx, query, length, log, map);
        }
    }
}

static int serve_rtu(const char* device, const char* port_file, FILE* log, modbus_mapping_t* map)
{
    modbus_t* ctx = modbus_new_rtu(device, 19200, 'E', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 17) != 0 || modbus_connect(ctx) != 0) {
        fprintf(stderr, "modbus_server: cannot open %s: %s\n", device, modbus_strerror(errno));
        return 1;
    }
    if (write_port(port_file, 0) != 0) {
        perror("modbus_server: port file");
        return 1;
    }
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        const int length = modbus_receive(ctx, query);
        /* 0: a request for another unit; -1: a garbled one, or the other
         * end closed: wait for the next. */
        if (length > 0) answer(ctx, query, length, log, map);
        else if (length < 0) modbus_flush(ctx);
    }
}
