// Load and unload notifications: the device state is static and zero from
// load, so there is nothing to set up or tear down, and loading never fails.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
