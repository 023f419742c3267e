// Loading a library by UTF-8 path and resolving its exports by name, on Windows and elsewhere.
#include "dynamic_library.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#endif

namespace fictif::host {
namespace {

#ifdef _WIN32
// Wine's converter from a Unix path to the DOS path of the same file; only
// Wine has it.
using DosFileName = WCHAR*(CDECL*)(const char*);
DosFileName wine_dos_file_name()
{
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<DosFileName>(reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")))
                  : nullptr;
}

// A null module means the program's own executable.
std::string module_file_name(HMODULE module)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A result that fills the buffer was cut short, so the size doubles and the call repeats;
        // a smaller count means the whole path fitted.
        if (n < buffer.size()) return utf8_path(std::filesystem::path(buffer.substr(0, n)));
        buffer.resize(buffer.size() * 2);
    }
}
#endif

}  // namespace

std::filesystem::path native_path(const std::string& path)
{
    const std::string host = host_path(path);
    // Going through u8string makes the path class read the bytes as UTF-8; on Windows a plain
    // std::string would be read in the ANSI code page.
    return std::filesystem::path(std::u8string(host.begin(), host.end()));
}

std::string utf8_path(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string program_path()
{
#ifdef _WIN32
    return module_file_name(nullptr);
#else
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
#endif
}

std::string program_directory()
{
    const std::string path = program_path();
    return path.substr(0, path.find_last_of("\\/"));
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
    if (!path.empty() && path[0] == '/') {
        if (const DosFileName convert = wine_dos_file_name()) {
            if (WCHAR* dos = convert(path.c_str())) {
                std::string converted = utf8_path(std::filesystem::path(dos));
                // The converter allocates its result on the process heap, so it is released there,
                // after the copy is made.
                HeapFree(GetProcessHeap(), 0, dos);
                return converted;
            }
        }
    }
#endif
    return path;
}

std::string absolute_path(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(native_path(path), error);
    return error ? host_path(path) : utf8_path(absolute.lexically_normal());
}

DynamicLibrary::DynamicLibrary(const std::string& path)
{
    const std::string absolute = absolute_path(path);
#ifdef _WIN32
    // No error dialog box for a file that is not a loadable library. The
    // library's own dependencies are looked for beside it first.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    // The altered search path, which looks for dependencies beside the library, requires an
    // absolute file name.
    handle_ = reinterpret_cast<void*>(LoadLibraryExW(native_path(absolute).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    // Read at once, before SetErrorMode or any other call can replace the thread's last error.
    error_code_ = GetLastError();
    SetErrorMode(previous);
    if (!handle_) error_ = "cannot load " + path + " (Windows error " + std::to_string(error_code_) + ")";
    else error_code_ = 0;
#else
    // RTLD_NOW makes an unresolved function fail here and not at its first call; RTLD_LOCAL keeps
    // the symbols from serving later loads.
    handle_ = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) error_ = dlerror();
#endif
}

DynamicLibrary::~DynamicLibrary() { unload(); }

std::string DynamicLibrary::loaded_path() const
{
    if (!handle_) return "";
#ifdef _WIN32
    return module_file_name(static_cast<HMODULE>(handle_));
#else
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return "";
    return map->l_name;
#endif
}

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
    // Clearing the handle makes a second unload, or the destructor after an explicit one,
    // harmless. Addresses obtained from symbol() are invalid from here on.
    handle_ = nullptr;
}

}  // namespace fictif::host
