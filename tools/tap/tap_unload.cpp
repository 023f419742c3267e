// The tap's load and unload notifications: nothing at load (the wrapped
// driver is loaded at the first call), the wrapped driver let go at unload
// (wrapped_driver.cpp says how that is safe). At the process's exit the
// system frees every library itself, and the trace writes what its writer
// thread had not.
#include "wrapped_driver.h"

#ifdef _WIN32
#include <windows.h>

namespace fictif::kit {
void (*at_process_exit)() = nullptr;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) fictif::tap::release_at_unload();
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr && fictif::kit::at_process_exit) fictif::kit::at_process_exit();
    return TRUE;
}
#else
namespace {
[[gnu::destructor]] void release_wrapped_driver() { fictif::tap::release_at_unload(); }
}  // namespace
#endif
