// Loading the wrapped driver, and letting it go when the tap is unloaded.
//
// The tap loads the wrapped driver at the first call, on the caller's
// thread: never from its load notification, where the loader's lock is
// held. Unloading is the delicate part. On Windows, freeing a library from
// a library's unload notification (under that same lock) is unsafe; so the
// tap starts a thread whose start routine is FreeLibrary itself, in
// KERNEL32, with the wrapped module as its argument: the thread waits for
// the lock, the host's FreeLibrary of the tap returns, and the wrapped
// driver is then freed with no code of the tap's left to run. A tap loaded
// again at once could find the old driver still loaded and share its state,
// so the thread's handle is left in a process variable named after the
// wrapped file, and the next tap of that file waits for it (a second at
// most) before loading. On ELF systems dlclose may be called from a
// library's destructor: the tap does so.
#include "wrapped_driver.h"

#include <cstring>

#include "driver_folder.h"
#include "settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <sched.h>
#endif

namespace fictif::tap {

void* entry_of[slot_count] = {};
std::atomic<int> load_state{0};

namespace {

// The exported names, in slot order.
constexpr const char* kNames[slot_count] = {
#define FICTIF_TAP_NAMES(result, stem, parameters, code) "std" #stem, "c" #stem,
    FICTIF_ENTRIES(FICTIF_TAP_NAMES)
#undef FICTIF_TAP_NAMES
};

char problem[1200] = "";

void set_problem(const char* what, const char* path, const char* why)
{
    std::size_t n = 0;
    const auto put = [&](const char* text) {
        for (; text && *text && n + 1 < sizeof problem; ++text) problem[n++] = *text;
    };
    put("fictif_tap: ");
    put(what);
    if (path && *path) {
        put(" ");
        put(path);
    }
    if (why && *why) {
        put(": ");
        put(why);
    }
    problem[n] = '\0';
}

// The [tap] driver the settings name, into `name`; false, with the
// problem set, if they name none or one too long.
bool driver_named(char (&name)[1024])
{
    const kit::Settings& read = kit::settings();
    const std::string_view given = read.text("tap", "driver");
    if (given.empty() || given.size() >= sizeof name) {
        set_problem(given.empty() ? "no driver named: give its path as [tap] driver = ... in" : "driver path too long in",
                    read.file_name(), read.problems());
        return false;
    }
    std::memcpy(name, given.data(), given.size());
    name[given.size()] = '\0';
    return true;
}

bool is_absolute(const char* path)
{
#ifdef _WIN32
    if (path[0] == '\\' || path[0] == '/') return true;
    return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
#else
    return path[0] == '/';
#endif
}

#ifdef _WIN32
HMODULE wrapped = nullptr;

// The process variable that holds the handle of a thread still freeing the
// wrapped file: FICTIF_TAP_RELEASE_<process>_<hash of the path>.
void release_variable(const wchar_t* path, wchar_t (&name)[64])
{
    std::uint32_t hash = 2166136261u;
    for (const wchar_t* p = path; *p; ++p) {
        wchar_t c = *p;
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
    }
    const wchar_t prefix[] = L"FICTIF_TAP_RELEASE_";
    std::size_t n = 0;
    for (const wchar_t* p = prefix; *p; ++p) name[n++] = *p;
    const auto put_hex = [&](std::uint32_t value) {
        for (int shift = 28; shift >= 0; shift -= 4) name[n++] = L"0123456789abcdef"[value >> shift & 0xF];
    };
    put_hex(GetCurrentProcessId());
    name[n++] = L'_';
    put_hex(hash);
    name[n] = 0;
}

wchar_t wrapped_path[4200];

// The system's message for an error, in Windows-1252.
void system_message(DWORD error, char (&out)[400])
{
    wchar_t wide[400];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, wide,
                             400, nullptr);
    while (n > 0 && (wide[n - 1] == L'\r' || wide[n - 1] == L'\n' || wide[n - 1] == L' ' || wide[n - 1] == L'.')) --n;
    int written = n ? WideCharToMultiByte(1252, 0, wide, static_cast<int>(n), out, sizeof out - 24, "?", nullptr) : 0;
    if (written < 0) written = 0;
    std::size_t size = static_cast<std::size_t>(written);
    const char* code_prefix = size ? " (error " : "error ";
    for (const char* p = code_prefix; *p; ++p) out[size++] = *p;
    char digits[12];
    int d = 0;
    do digits[d++] = static_cast<char>('0' + error % 10); while ((error /= 10) != 0);
    while (d > 0) out[size++] = digits[--d];
    if (written) out[size++] = ')';
    out[size] = '\0';
}

void load_once()
{
    char name[1024];
    if (!driver_named(name)) return;
    std::size_t n = 0;
    if (is_absolute(name)) {
        const int w = MultiByteToWideChar(CP_UTF8, 0, name, -1, wrapped_path, 4096);
        n = w > 0 ? static_cast<std::size_t>(w - 1) : 0;
    } else {
        const kit::NativePath path = kit::driver_folder() / name;
        n = path.size() < 4096 ? path.size() : 0;
        std::memcpy(wrapped_path, path.c_str(), n * sizeof(wchar_t));
    }
    wrapped_path[n] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (wrapped_path[i] == L'/') wrapped_path[i] = L'\\';
    }
    char shown[1100];
    const int s = WideCharToMultiByte(1252, 0, wrapped_path, -1, shown, sizeof shown, "?", nullptr);
    if (s <= 0) shown[0] = '\0';
    if (n == 0) {
        set_problem("cannot make a path of", name, "not valid UTF-8, or too long");
        return;
    }
    // A tap of the same file unloaded a moment ago: wait until its driver
    // is gone, so that this one starts afresh.
    wchar_t variable[64];
    release_variable(wrapped_path, variable);
    wchar_t handle_text[24];
    if (GetEnvironmentVariableW(variable, handle_text, 24) > 0) {
        std::uintptr_t value = 0;
        for (const wchar_t* p = handle_text; *p; ++p) value = value * 10 + static_cast<std::uintptr_t>(*p - L'0');
        HANDLE releasing = reinterpret_cast<HANDLE>(value);
        WaitForSingleObject(releasing, 1000);
        CloseHandle(releasing);
        SetEnvironmentVariableW(variable, nullptr);
    }
    HMODULE module = LoadLibraryExW(wrapped_path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        char why[400];
        system_message(GetLastError(), why);
        set_problem("cannot load", shown, why);
        return;
    }
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&load_once), &self);
    if (module == self) {
        FreeLibrary(module);
        set_problem("cannot wrap itself:", shown, "name another driver in [tap] driver");
        return;
    }
    wrapped = module;
    for (int i = 0; i < slot_count; ++i) {
        entry_of[i] = reinterpret_cast<void*>(GetProcAddress(module, kNames[i]));
    }
}

void release()
{
    if (!wrapped) return;
    HMODULE module = wrapped;
    wrapped = nullptr;
    HANDLE thread = CreateThread(nullptr, 0, reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(&FreeLibrary)),
                                 module, 0, nullptr);
    if (!thread) return;  // the driver stays loaded: better than freeing it here
    wchar_t variable[64];
    release_variable(wrapped_path, variable);
    wchar_t text[24];
    std::size_t n = 0;
    char digits[24];
    int d = 0;
    auto value = reinterpret_cast<std::uintptr_t>(thread);
    do digits[d++] = static_cast<char>('0' + value % 10); while ((value /= 10) != 0);
    while (d > 0) text[n++] = static_cast<wchar_t>(digits[--d]);
    text[n] = 0;
    SetEnvironmentVariableW(variable, text);
}

void wait_for_load() { Sleep(0); }
#else
void* wrapped = nullptr;

void load_once()
{
    char name[1024];
    if (!driver_named(name)) return;
    char path[4200];
    if (is_absolute(name)) {
        std::memcpy(path, name, std::strlen(name) + 1);
    } else {
        const kit::NativePath beside = kit::driver_folder() / name;
        if (beside.empty()) {
            set_problem("cannot make a path of", name, "too long");
            return;
        }
        std::memcpy(path, beside.c_str(), beside.size() + 1);
    }
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        set_problem("cannot load", path, why ? why : "unknown error");
        return;
    }
    Dl_info self{};
    void* own = dlopen(dladdr(reinterpret_cast<void*>(&load_once), &self) ? self.dli_fname : nullptr, RTLD_NOW | RTLD_NOLOAD);
    if (own) dlclose(own);
    if (own == handle) {
        dlclose(handle);
        set_problem("cannot wrap itself:", path, "name another driver in [tap] driver");
        return;
    }
    wrapped = handle;
    for (int i = 0; i < slot_count; ++i) entry_of[i] = dlsym(handle, kNames[i]);
}

void release()
{
    if (!wrapped) return;
    for (auto& entry : entry_of) entry = nullptr;
    dlclose(wrapped);
    wrapped = nullptr;
}

void wait_for_load() { sched_yield(); }
#endif

}  // namespace

void load_slow()
{
    int expected = 0;
    if (load_state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
        load_once();
        load_state.store(2, std::memory_order_release);
        return;
    }
    while (load_state.load(std::memory_order_acquire) != 2) wait_for_load();
}

const char* load_problem()
{
    load();
    return problem;
}

void release_at_unload() { release(); }

}  // namespace fictif::tap
