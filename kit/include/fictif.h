/*
 * fictif.h: the interface that every driver built with the fictif kit
 * exports, for its hosts and for the drivers themselves. What a device's
 * channels read and are called is the device's own: its guide says it.
 *
 * Every operation exists twice: with the `std` prefix (stdcall on 32-bit
 * Windows) and with the `c` prefix (cdecl). Both drive the same device.
 * Channel numbers count from 0. Texts are NUL-terminated Windows-1252 and
 * are owned by the library: never modify or free them.
 *
 * Usable from C99 and C++.
 */
#ifndef FICTIF_H
#define FICTIF_H

/* The version of the library and of the kit it is built with, the one the
 * build gives every file (the version resource, the packages, the probe):
 * compare FICTIF_VERSION_NUMBER with 10000 * major + 100 * minor + patch. */
#define FICTIF_VERSION_MAJOR 0
#define FICTIF_VERSION_MINOR 1
#define FICTIF_VERSION_PATCH 0
#define FICTIF_VERSION_NUMBER (10000 * FICTIF_VERSION_MAJOR + 100 * FICTIF_VERSION_MINOR + FICTIF_VERSION_PATCH)

/* One macro per role, each empty where it does not apply. FICTIF_API leads
 * the declaration (an attribute after a `*` would bind to the pointer type);
 * the convention macro follows the return type. Declarations and
 * definitions are written alike. A Windows host may define FICTIF_API as
 * __declspec(dllimport) before including this header. */
#if defined(_WIN32)
#  ifndef FICTIF_API
#    define FICTIF_API /* exports are pinned by the module definition file */
#  endif
#  define FICTIF_STDCALL __stdcall
#  define FICTIF_CDECL __cdecl
#elif defined(__GNUC__)
#  define FICTIF_API __attribute__((visibility("default")))
#  define FICTIF_STDCALL
#  define FICTIF_CDECL
#else
#  define FICTIF_API
#  define FICTIF_STDCALL
#  define FICTIF_CDECL
#endif

/* What every driver built with the kit promises its host:
 *
 * - No answer is an error value, in band, and nothing else. An operation
 *   that cannot answer (a channel the device does not serve, a device
 *   unplugged or silent, a script in error) answers FICTIF_INT_ERROR, 777,
 *   if its result is an int, and FICTIF_DOUBLE_ERROR, -777.0 (negative,
 *   unlike the other), if it is a double; the floating flavour gives them
 *   as doubles and the text flavour as "777.000000" and "-777.000000". The
 *   relay write alone has no error value for a channel it does not serve:
 *   it returns the value passed.
 * - A double answer is never NaN, unless it gives back a NaN the host
 *   wrote: a reading is a number or the error value.
 * - stddetail() carries the device's state: what keeps it from answering
 *   (a missing settings file, a module that did not answer, a script's
 *   error), with the file and line or the address it concerns. */
#define FICTIF_INT_ERROR (777)
#define FICTIF_DOUBLE_ERROR (-777.0)

#ifdef __cplusplus
extern "C" {
#endif

/* Inputs: analog inputs as an int (a converter's count) and as a double
 * (volts, or the input's unit); binary inputs, 0 or 1. */
FICTIF_API int FICTIF_STDCALL stdea(int channel);
FICTIF_API double FICTIF_STDCALL stdead(int channel);
FICTIF_API int FICTIF_STDCALL stdeb(int channel);

/* Outputs: analog outputs as an int and as a double, and relays, on when
 * the value is not 0. An analog write returns what the device stored, a
 * relay write the value passed. */
FICTIF_API int FICTIF_STDCALL stdsa(int channel, int value);
FICTIF_API double FICTIF_STDCALL stdsad(int channel, double value);
FICTIF_API int FICTIF_STDCALL stdsb(int channel, int value);

/* Read-back of what the outputs hold: a relay reads 0 or 1. */
FICTIF_API int FICTIF_STDCALL stdrsa(int channel);
FICTIF_API double FICTIF_STDCALL stdrsad(int channel);
FICTIF_API int FICTIF_STDCALL stdrsb(int channel);

/* Channel names, "" for a channel without one; never NULL. */
FICTIF_API const char* FICTIF_STDCALL stdnea(int channel);
FICTIF_API const char* FICTIF_STDCALL stdnead(int channel);
FICTIF_API const char* FICTIF_STDCALL stdnsa(int channel);
FICTIF_API const char* FICTIF_STDCALL stdnsad(int channel);
FICTIF_API const char* FICTIF_STDCALL stdneb(int channel);
FICTIF_API const char* FICTIF_STDCALL stdnsb(int channel);

/* Device texts. */
FICTIF_API const char* FICTIF_STDCALL stdtitre(void);
FICTIF_API const char* FICTIF_STDCALL stddetail(void);

/* Floating flavour: every argument and every value result a double.
 * Channels (and relay values) are truncated toward zero; NaN and values
 * outside the int range read as channel -2147483648. Name operations
 * return the name text. */
FICTIF_API double FICTIF_STDCALL stdeadouble(double channel);
FICTIF_API const char* FICTIF_STDCALL stdneadouble(double channel);
FICTIF_API double FICTIF_STDCALL stdsadouble(double channel, double value);
FICTIF_API const char* FICTIF_STDCALL stdnsadouble(double channel);
FICTIF_API double FICTIF_STDCALL stdebdouble(double channel);
FICTIF_API const char* FICTIF_STDCALL stdnebdouble(double channel);
FICTIF_API double FICTIF_STDCALL stdsbdouble(double channel, double value);
FICTIF_API const char* FICTIF_STDCALL stdnsbdouble(double channel);

/* Text flavour: every argument a number written as text (read like atof).
 * Value results are "%f" texts of the result narrowed to float, in ONE
 * buffer shared by all of them: copy a result before the next call. */
FICTIF_API const char* FICTIF_STDCALL stdeadstr(const char* channel);
FICTIF_API const char* FICTIF_STDCALL stdneadstr(const char* channel);
FICTIF_API const char* FICTIF_STDCALL stdsadstr(const char* channel, const char* value);
FICTIF_API const char* FICTIF_STDCALL stdnsadstr(const char* channel);
FICTIF_API const char* FICTIF_STDCALL stdebstr(const char* channel);
FICTIF_API const char* FICTIF_STDCALL stdnebstr(const char* channel);
FICTIF_API const char* FICTIF_STDCALL stdsbstr(const char* channel, const char* value);
FICTIF_API const char* FICTIF_STDCALL stdnsbstr(const char* channel);

/* The same operations under the cdecl convention. */
FICTIF_API int FICTIF_CDECL cea(int channel);
FICTIF_API double FICTIF_CDECL cead(int channel);
FICTIF_API int FICTIF_CDECL ceb(int channel);
FICTIF_API int FICTIF_CDECL csa(int channel, int value);
FICTIF_API double FICTIF_CDECL csad(int channel, double value);
FICTIF_API int FICTIF_CDECL csb(int channel, int value);
FICTIF_API int FICTIF_CDECL crsa(int channel);
FICTIF_API double FICTIF_CDECL crsad(int channel);
FICTIF_API int FICTIF_CDECL crsb(int channel);
FICTIF_API const char* FICTIF_CDECL cnea(int channel);
FICTIF_API const char* FICTIF_CDECL cnead(int channel);
FICTIF_API const char* FICTIF_CDECL cnsa(int channel);
FICTIF_API const char* FICTIF_CDECL cnsad(int channel);
FICTIF_API const char* FICTIF_CDECL cneb(int channel);
FICTIF_API const char* FICTIF_CDECL cnsb(int channel);
FICTIF_API const char* FICTIF_CDECL ctitre(void);
FICTIF_API const char* FICTIF_CDECL cdetail(void);
FICTIF_API double FICTIF_CDECL ceadouble(double channel);
FICTIF_API const char* FICTIF_CDECL cneadouble(double channel);
FICTIF_API double FICTIF_CDECL csadouble(double channel, double value);
FICTIF_API const char* FICTIF_CDECL cnsadouble(double channel);
FICTIF_API double FICTIF_CDECL cebdouble(double channel);
FICTIF_API const char* FICTIF_CDECL cnebdouble(double channel);
FICTIF_API double FICTIF_CDECL csbdouble(double channel, double value);
FICTIF_API const char* FICTIF_CDECL cnsbdouble(double channel);
FICTIF_API const char* FICTIF_CDECL ceadstr(const char* channel);
FICTIF_API const char* FICTIF_CDECL cneadstr(const char* channel);
FICTIF_API const char* FICTIF_CDECL csadstr(const char* channel, const char* value);
FICTIF_API const char* FICTIF_CDECL cnsadstr(const char* channel);
FICTIF_API const char* FICTIF_CDECL cebstr(const char* channel);
FICTIF_API const char* FICTIF_CDECL cnebstr(const char* channel);
FICTIF_API const char* FICTIF_CDECL csbstr(const char* channel, const char* value);
FICTIF_API const char* FICTIF_CDECL cnsbstr(const char* channel);

#ifdef __cplusplus
} /* extern "C" */

/* Exported for hosts that expect it; nothing in the library uses it. */
class FICTIF_API DllClass {
public:
    DllClass();
    virtual ~DllClass();
};
#endif

#endif /* FICTIF_H */
