// Load and unload notifications: the device state is static and zero from
// load, so there is nothing to set up, and loading never fails. At unload
// (FreeLibrary, not the process's exit, when the system has stopped every
// other thread, maybe inside the device's code) the device's on_unload runs.
#include <windows.h>

#include "operations.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) fictif::device::on_unload();
    return TRUE;
}
