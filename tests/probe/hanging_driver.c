/* A driver whose stdeb(1) never returns. */
#include "fixture_driver.h"

/* Volatile, so the loop in stdeb rereads it on each pass and the compiler cannot drop the loop. */
static volatile int spinning = 1;

EXPORT const char* STDCALL stdtitre(void) { return "Appareil qui se fige"; }
EXPORT const char* STDCALL stddetail(void) { return "stdeb(1) ne revient pas"; }
EXPORT const char* STDCALL stdneb(int channel) { return channel >= 0 && channel < 2 ? "EB" : ""; }
EXPORT int STDCALL stdeb(int channel)
{
    while (channel == 1 && spinning) {
    }
    /* Channel 0 gives 0; -1 or 2 gives 777. */
    return channel >= 0 && channel < 2 ? 0 : 777;
}
