/* A driver whose every reading takes 300 ms, as a device on a slow link. */
#include "fixture_driver.h"

#ifdef _WIN32
__declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);
#define WAIT_300_MS() Sleep(300)
#else
#include <unistd.h>
#define WAIT_300_MS() usleep(300000)
#endif

EXPORT const char* STDCALL stdtitre(void) { return "Appareil lent"; }
EXPORT const char* STDCALL stddetail(void) { return "stdea prend 300 ms"; }
EXPORT const char* STDCALL stdnea(int channel) { return channel == 0 ? "EA" : ""; }
EXPORT int STDCALL stdea(int channel)
{
    WAIT_300_MS();
    return channel == 0 ? 5 : 777;
}
