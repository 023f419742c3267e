/* A driver held back once, as a busy machine holds back a call: the first
 * call of stdead since the driver was loaded takes 30 ms, the others
 * none. */
#include "fixture_driver.h"

#ifdef _WIN32
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
#define WAIT_30_MS() Sleep(30)
#else
#include <unistd.h>
#define WAIT_30_MS() usleep(30000)
#endif

static int stdead_calls;

EXPORT const char* STDCALL stdtitre(void) { return "Appareil retenu une fois"; }
EXPORT const char* STDCALL stddetail(void) { return "le premier appel de stdead prend 30 ms"; }
EXPORT const char* STDCALL stdnead(int channel) { return channel == 0 ? "EA" : ""; }
EXPORT double STDCALL stdead(int channel)
{
    if (__atomic_add_fetch(&stdead_calls, 1, __ATOMIC_SEQ_CST) == 1) WAIT_30_MS();
    return channel == 0 ? 2.5 : -777;
}
