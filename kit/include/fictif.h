/*
 * fictif: driver library for the simulated "Appareil fictif" device.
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

/* The in-band error values: what an operation answers for a channel it
 * does not serve. The integer-valued operations answer FICTIF_INT_ERROR,
 * the double-valued ones FICTIF_DOUBLE_ERROR (negative, unlike the other);
 * the text flavour prints them ("777.000000", "-777.000000"). */
#define FICTIF_INT_ERROR (777)
#define FICTIF_DOUBLE_ERROR (-777.0)

#ifdef __cplusplus
extern "C" {
#endif

/* Inputs: analog inputs as int and as double, binary inputs 0..1. The
 * analog inputs refuse only channels above 2: a negative channel reads its
 * product like any other (stdea(-1) is -3). A channel not served reads 777
 * (int) or -777.0 (double). */
FICTIF_API int FICTIF_STDCALL stdea(int channel);
FICTIF_API double FICTIF_STDCALL stdead(int channel);
FICTIF_API int FICTIF_STDCALL stdeb(int channel);

/* Outputs: analog output 0 as int and as double (two separate memories),
 * relays 0..3. Each write returns the value written (777 or -777.0 for a
 * channel not served); a relay write always returns the value passed. */
FICTIF_API int FICTIF_STDCALL stdsa(int channel, int value);
FICTIF_API double FICTIF_STDCALL stdsad(int channel, double value);
FICTIF_API int FICTIF_STDCALL stdsb(int channel, int value);

/* Read-back of what the outputs were last given (0 before any write). */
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
