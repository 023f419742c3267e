/* A driver of a device that keeps its outputs when the driver is not
 * loaded, as a real one does: the state lives in the file named by
 * FIXTURE_STATE ("ao0 ao1 ao2 relay0 relay1", volts and 0 or 1), and every
 * write is added to the file named by FIXTURE_WRITES. Analog output 2 gives
 * no answer to its read-backs. With FIXTURE_HANG set, the second read-back
 * of analog output 1 in a process never returns. */
#include <stdio.h>
#include <stdlib.h>

#include "fixture_driver.h"

static double volts[3];
static int relays[2];
static int loaded, rsad1_calls;

static void load(void)
{
    FILE* f;
    if (loaded) return;
    loaded = 1;
    f = fopen(getenv("FIXTURE_STATE") ? getenv("FIXTURE_STATE") : "fixture_state.txt", "r");
    if (!f) return;
    if (fscanf(f, "%lf %lf %lf %d %d", &volts[0], &volts[1], &volts[2], &relays[0], &relays[1]) != 5) volts[0] = 0;
    fclose(f);
}

/* Every call of a write is noted, to a channel that exists or not. */
static void note(const char* call, int channel, double value)
{
    FILE* f = fopen(getenv("FIXTURE_WRITES") ? getenv("FIXTURE_WRITES") : "fixture_writes.txt", "a");
    load();
    if (f) {
        fprintf(f, "%s(%d, %.17g)\n", call, channel, value);
        fclose(f);
    }
}

static void store(void)
{
    FILE* f = fopen(getenv("FIXTURE_STATE") ? getenv("FIXTURE_STATE") : "fixture_state.txt", "w");
    if (f) {
        fprintf(f, "%.17g %.17g %.17g %d %d\n", volts[0], volts[1], volts[2], relays[0], relays[1]);
        fclose(f);
    }
}

EXPORT const char* STDCALL stdtitre(void) { return "Appareil qui note ses ecritures"; }
EXPORT const char* STDCALL stddetail(void) { return "Sorties a des valeurs non nulles"; }
EXPORT const char* STDCALL stdnsad(int channel) { return channel >= 0 && channel < 3 ? "sortie" : ""; }
EXPORT const char* STDCALL stdnsb(int channel) { return channel >= 0 && channel < 2 ? "relais" : ""; }
EXPORT double STDCALL stdrsad(int channel)
{
    load();
    if (channel == 1 && getenv("FIXTURE_HANG") && ++rsad1_calls == 2)
        for (;;) {
        }
    return channel >= 0 && channel < 2 ? volts[channel] : -777;
}
EXPORT int STDCALL stdrsa(int channel)
{
    load();
    return channel >= 0 && channel < 2 ? (int)(volts[channel] * 1000) : 777;
}
EXPORT int STDCALL stdrsb(int channel)
{
    load();
    return channel >= 0 && channel < 2 ? relays[channel] : 777;
}
EXPORT double STDCALL stdsad(int channel, double value)
{
    note("stdsad", channel, value);
    if (channel < 0 || channel >= 3) return -777;
    volts[channel] = value;
    store();
    return value;
}
EXPORT int STDCALL stdsa(int channel, int value)
{
    note("stdsa", channel, value);
    if (channel < 0 || channel >= 3) return 777;
    volts[channel] = value / 1000.0;
    store();
    return value;
}
EXPORT int STDCALL stdsb(int channel, int value)
{
    note("stdsb", channel, value);
    if (channel < 0 || channel >= 2) return 777;
    relays[channel] = value != 0;
    store();
    return value;
}
