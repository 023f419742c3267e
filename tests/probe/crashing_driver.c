/* A driver whose calls crash: stdea(2) reads through a null pointer,
 * stdead(1) recurses until its stack overflows, stdsa aborts. Every other
 * call answers, so a check goes on past the crash. */
#include <stdlib.h>

#include "fixture_driver.h"

static int* volatile nowhere = 0;  /* volatile: the compiler cannot see it is null */

static __attribute__((noinline)) double deeper(volatile int depth)
{
    volatile char frame[256];
    frame[0] = (char)depth;
    return deeper(depth + 1) + frame[0];
}

EXPORT const char* STDCALL stdtitre(void) { return "Appareil qui plante"; }
EXPORT const char* STDCALL stddetail(void) { return "Ses appels plantent"; }
EXPORT const char* STDCALL stdnea(int channel) { return channel >= 0 && channel < 3 ? "entr\xE9" "e" : ""; }
EXPORT int STDCALL stdea(int channel) { return channel == 2 ? *nowhere : 3 * channel; }
EXPORT double STDCALL stdead(int channel) { return channel == 1 ? deeper(0) : channel * 3.33; }
EXPORT int STDCALL stdsa(int channel, int value)
{
    (void)channel;
    (void)value;
    abort();
}
