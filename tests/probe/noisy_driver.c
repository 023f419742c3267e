/* A driver with live inputs: each reading of an analog input carries a
 * little noise (up to 0.004 either way), as a real device's does, so that
 * two flavours read one after the other differ slightly. */
#include "fixture_driver.h"

static unsigned readings;

static double noisy(int channel) { return channel * 3.33 + 0.004 * (double)((int)(readings++ % 3) - 1); }

EXPORT const char* STDCALL stdtitre(void) { return "Appareil bruyant"; }
EXPORT const char* STDCALL stddetail(void) { return "Ses entr\xE9" "es bougent un peu"; }
EXPORT const char* STDCALL stdnead(int channel) { return channel >= 0 && channel < 2 ? "entr\xE9" "e" : ""; }
EXPORT double STDCALL stdead(int channel) { return channel >= 0 && channel < 2 ? noisy(channel) : -777.0; }
EXPORT double STDCALL stdeadouble(double channel)
{
    return channel >= 0 && channel < 2 ? noisy((int)channel) : -777.0;
}
