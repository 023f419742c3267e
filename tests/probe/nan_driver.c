/* A driver that lets a NaN through to its host: stdead of channel 0
 * answers 0/0, and its detail says nothing of it. */
#include "fixture_driver.h"

EXPORT const char* STDCALL stdtitre(void) { return "Appareil qui rend NaN"; }
EXPORT const char* STDCALL stddetail(void) { return ""; }
EXPORT const char* STDCALL stdnead(int channel) { return channel == 0 ? "EA" : ""; }
EXPORT double STDCALL stdead(int channel)
{
    volatile double zero = 0.0;
    return channel == 0 ? zero / zero : -777;
}
