/* A driver on a link that stalls now and then, as an instrument that stops
 * for 400 ms on every 50th command: every 50th call of stdead since the
 * driver was loaded takes 400 ms, the others none. */
#include "fixture_driver.h"

#ifdef _WIN32
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
#define WAIT_400_MS() Sleep(400)
#else
#include <unistd.h>
#define WAIT_400_MS() usleep(400000)
#endif

static int stdead_calls;

EXPORT const char* STDCALL stdtitre(void) { return "Appareil qui cale"; }
EXPORT const char* STDCALL stddetail(void) { return "un appel de stdead sur 50 prend 400 ms"; }
EXPORT const char* STDCALL stdnead(int channel) { return channel == 0 ? "EA" : ""; }
EXPORT double STDCALL stdead(int channel)
{
    if (__atomic_add_fetch(&stdead_calls, 1, __ATOMIC_SEQ_CST) % 50 == 0) WAIT_400_MS();
    return channel == 0 ? 2.5 : -777;
}
