/* What libmodbus's sources ask of the system, answered for MinGW-w64:
 * Winsock for TCP, the Win32 communications API for RTU. Written for this
 * build in place of what libmodbus's configure script would find on a
 * POSIX system; only the names its sources test are defined. */
#ifndef FICTIF_LIBMODBUS_MINGW_CONFIG_H
#define FICTIF_LIBMODBUS_MINGW_CONFIG_H

/* Windows has neither accept4 nor <byteswap.h>; the sources use GCC's
 * byte-swap built-ins instead. */
#undef HAVE_ACCEPT4
#undef HAVE_BYTESWAP_H
/* No strlcpy in msvcrt: libmodbus's own is compiled. */
#undef HAVE_STRLCPY
/* No RS-485 or RTS ioctls: a Windows serial port is driven by the
 * communications API alone. */
#define HAVE_DECL_TIOCSRS485 0
#define HAVE_DECL_TIOCM_RTS 0

#define HAVE_WINSOCK2_H 1
#define HAVE_STDINT_H 1
#define HAVE_ERRNO_H 1
#define HAVE_STRING_H 1
#define HAVE_STDLIB_H 1
#define HAVE_TIME_H 1

#endif
