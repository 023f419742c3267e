/* A driver whose every call but the names crashes. */
#include <stdint.h>

#include "fixture_driver.h"

static int* volatile nowhere = 0;

EXPORT const char* STDCALL stdtitre(void) { return (const char*)(intptr_t)*nowhere; }
EXPORT const char* STDCALL stdnea(int channel) { return channel >= 0 && channel < 3 ? "EA" : ""; }
EXPORT int STDCALL stdea(int channel) { return *nowhere + channel; }
EXPORT double STDCALL stdead(int channel) { return *nowhere + channel; }
