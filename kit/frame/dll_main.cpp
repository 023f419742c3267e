// Load and unload notifications: the device state is static and zero from
// load, so there is nothing to set up, and loading never fails. At unload
// (FreeLibrary, not the process's exit, when the system has stopped every
// other thread, maybe inside the device's code) the device's on_unload runs.
// At the process's exit, the trace (when a driver has one and it is on)
// writes the lines its writer thread, ended by the system, had not.
// A driver that imports ws2_32.dll pins it at load: unloaded with the
// driver, ws2_32 would end Winsock for the process (the host's next load
// would find no sockets), and each load and unload of it costs the
// process memory that is never given back.
#include <windows.h>

#include "operations.h"

namespace fictif::kit {
void (*at_process_exit)() = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE winsock = nullptr;  // stays null for a driver without it: then nothing to pin
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, L"ws2_32.dll", &winsock);
    }
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) fictif::device::on_unload();
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr && fictif::kit::at_process_exit) fictif::kit::at_process_exit();
    return TRUE;
}
