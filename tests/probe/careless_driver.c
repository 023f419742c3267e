/* A driver that breaks what a host assumes of loading and threads: each
 * load leaks a handle and tells its number in stddetail, in Windows-1252
 * ("chargement n\xB0 3"; counted in the process's environment, which
 * outlives an unload), and stdtitre builds its text in one buffer that
 * every caller shares. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fixture_driver.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#endif

static char detail[32] = "chargement ?";
static char title[32];

static void on_load(void)
{
    char count[16] = "0";
    int loads;
#ifdef _WIN32
    GetEnvironmentVariableA("CARELESS_DRIVER_LOADS", count, sizeof count);
    loads = atoi(count) + 1;
    sprintf(count, "%d", loads);
    SetEnvironmentVariableA("CARELESS_DRIVER_LOADS", count);
    CreateEventA(NULL, FALSE, FALSE, NULL); /* never closed */
    sprintf(detail, "chargement n\xB0 %d", loads);
#else
    if (getenv("CARELESS_DRIVER_LOADS")) strncpy(count, getenv("CARELESS_DRIVER_LOADS"), sizeof count - 1);
    loads = atoi(count) + 1;
    snprintf(count, sizeof count, "%d", loads);
    setenv("CARELESS_DRIVER_LOADS", count, 1);
    open("/dev/null", O_RDONLY); /* never closed */
    snprintf(detail, sizeof detail, "chargement n\xB0 %d", loads);
#endif
}

#ifdef _WIN32
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) on_load();
    return TRUE;
}
#else
__attribute__((constructor)) static void loaded(void) { on_load(); }
#endif

EXPORT const char* STDCALL stdtitre(void)
{
    static const char text[] = "Appareil negligent";
    size_t i;
    memset(title, 0, sizeof title);
    for (i = 0; i < sizeof text; ++i) {
        volatile int wait;
        for (wait = 0; wait < 1000; ++wait) {
        }
        title[i] = text[i];
    }
    return title;
}
EXPORT const char* STDCALL stddetail(void) { return detail; }
