/* The baseline of the call-cost benchmarks: a library of the project's own
 * whose exports do nothing, one per signature of the interface under each
 * convention. An operation is compared with the empty function of its own
 * signature, called the same way. */
#include "fictif.h"

#if defined(_WIN32)
#  define EMPTY_API __declspec(dllexport)
#else
#  define EMPTY_API __attribute__((visibility("default")))
#endif

static const char kEmpty[] = "";

#define EMPTY_FUNCTIONS(prefix, CONVENTION) \
    EMPTY_API int CONVENTION prefix##empty_i_i(int a) { return a; } \
    EMPTY_API double CONVENTION prefix##empty_d_i(int a) { (void)a; return 0.0; } \
    EMPTY_API int CONVENTION prefix##empty_i_ii(int a, int b) { (void)a; return b; } \
    EMPTY_API double CONVENTION prefix##empty_d_id(int a, double b) { (void)a; return b; } \
    EMPTY_API const char* CONVENTION prefix##empty_t_i(int a) { (void)a; return kEmpty; } \
    EMPTY_API const char* CONVENTION prefix##empty_t_(void) { return kEmpty; } \
    EMPTY_API double CONVENTION prefix##empty_d_d(double a) { return a; } \
    EMPTY_API double CONVENTION prefix##empty_d_dd(double a, double b) { (void)a; return b; } \
    EMPTY_API const char* CONVENTION prefix##empty_t_d(double a) { (void)a; return kEmpty; } \
    EMPTY_API const char* CONVENTION prefix##empty_t_t(const char* a) { return a; } \
    EMPTY_API const char* CONVENTION prefix##empty_t_tt(const char* a, const char* b) { (void)a; return b; }

EMPTY_FUNCTIONS(std_, FICTIF_STDCALL)
EMPTY_FUNCTIONS(c_, FICTIF_CDECL)
