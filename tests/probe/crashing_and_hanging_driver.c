/* A driver with two faults in the inputs: stdea(2) reads through a null
 * pointer, stdeb(1) never returns. */
#include "fixture_driver.h"

static int* volatile nowhere = 0;
static volatile int spinning = 1;

EXPORT const char* STDCALL stdtitre(void) { return "Appareil qui plante et se fige"; }
EXPORT const char* STDCALL stddetail(void) { return "stdea(2) plante, stdeb(1) ne revient pas"; }
EXPORT const char* STDCALL stdnea(int channel) { return channel >= 0 && channel < 3 ? "EA" : ""; }
EXPORT const char* STDCALL stdneb(int channel) { return channel >= 0 && channel < 2 ? "EB" : ""; }
EXPORT int STDCALL stdea(int channel) { return channel == 2 ? *nowhere : channel >= 0 && channel < 3 ? 3 * channel : 777; }
EXPORT int STDCALL stdeb(int channel)
{
    while (channel == 1 && spinning) {
    }
    return channel >= 0 && channel < 2 ? 0 : 777;
}
