#include "dynamic_library.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace fictif::host {

std::string program_directory()
{
#ifdef _WIN32
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    std::string path(buffer, n);
    return path.substr(0, path.find_last_of("\\/"));
#else
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    std::string path(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(0, path.find_last_of('/'));
#endif
}

std::string beside_program(const std::string& file)
{
#ifdef _WIN32
    return program_directory() + "\\" + file;
#else
    return program_directory() + "/" + file;
#endif
}

std::string host_path(const std::string& path)
{
#ifdef _WIN32
    if (!path.empty() && path[0] == '/') return "Z:" + path;
#endif
    return path;
}

DynamicLibrary::DynamicLibrary(const std::string& path)
{
#ifdef _WIN32
    // No error dialog box for a file that is not a loadable library.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = reinterpret_cast<void*>(LoadLibraryA(host_path(path).c_str()));
    const DWORD code = GetLastError();
    SetErrorMode(previous);
    if (!handle_) error_ = "cannot load " + path + " (Windows error " + std::to_string(code) + ")";
#else
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
#endif
}

DynamicLibrary::~DynamicLibrary() { unload(); }

void* DynamicLibrary::symbol(const std::string& name) const
{
    if (!handle_) return nullptr;
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name.c_str()));
#else
    return dlsym(handle_, name.c_str());
#endif
}

void DynamicLibrary::unload()
{
    if (!handle_) return;
#ifdef _WIN32
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
    handle_ = nullptr;
}

}  // namespace fictif::host
