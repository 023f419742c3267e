// Load and unload notifications: the device state is static and zero from
// load, so there is nothing to set up, and loading never fails. At unload
// (FreeLibrary, not the process's exit, when the system has stopped every
// other thread, maybe inside the device's code) the device's on_unload runs.
// At the process's exit, the trace (when a driver has one and it is on)
// writes the lines its writer thread, ended by the system, had not.
#include <windows.h>

#include "operations.h"

namespace fictif::kit {
void (*at_process_exit)() = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) fictif::device::on_unload();
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr && fictif::kit::at_process_exit) fictif::kit::at_process_exit();
    return TRUE;
}
