// The driver's own path, found from an address inside it, once.
#include "driver_file.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace fictif::kit {
namespace {

#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// The driver's path; the folder is path[0, folder_end), the stem
// [stem_begin, stem_end). A path longer than the buffer is no path.
constexpr std::size_t kPathCapacity = 4096;
// The offsets count PathChars, not bytes. For "/opt/x/libbench3.so", folder_end is 7 (the
// separator included), stem_begin 10 and stem_end 16. `stem` is a narrow copy for driver_stem;
// file paths are built from `path`, so a character lost in the copy does not change which file is
// opened.
struct DriverPath {
    PathChar path[kPathCapacity];
    std::size_t folder_end;
    std::size_t stem_begin;
    std::size_t stem_end;
    char stem[256];
};
// Written once, by find_path under the once-guard, and only read afterwards, so readers need no
// lock. Reach it through driver_path.
DriverPath found_path;

// A backslash separates only where PathChar is wide (Windows); elsewhere it is an ordinary
// character in a file name.
bool is_separator(PathChar c) { return c == '/' || (c == '\\' && sizeof(PathChar) > 1); }

// Uses its own address to ask the system which module holds it, which gives the driver's path and
// not the host program's. On failure `size` stays 0 and the path and stem are left empty.
void find_path()
{
    std::size_t size = 0;
#ifdef _WIN32
    HMODULE module = nullptr;
    // With the reference count unchanged there is nothing to release, and the lookup does not keep
    // the DLL loaded.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&find_path), &module)) {
        const DWORD n = GetModuleFileNameW(module, found_path.path, kPathCapacity);
        // A truncated name returns the full capacity, so this test rejects it.
        if (n < kPathCapacity) size = n;
    }
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&find_path), &info) && info.dli_fname) {
        const std::size_t n = std::strlen(info.dli_fname);
        if (n < kPathCapacity) {
            std::memcpy(found_path.path, info.dli_fname, n);
            size = n;
        }
    }
#endif
    found_path.path[size] = 0;
    std::size_t begin = size;
    while (begin > 0 && !is_separator(found_path.path[begin - 1])) --begin;
    std::size_t end = size;
    // Finds the last dot of the file name: "my.dev.so" gives "my.dev". Stopping at `begin` keeps a
    // dot in a folder's name out of it.
    for (std::size_t i = size; i > begin; --i) {
        if (found_path.path[i - 1] == '.') {
            end = i - 1;
            break;
        }
    }
    found_path.folder_end = begin;
#ifndef _WIN32
    // Longer than 3, so that a file called "lib.so" keeps "lib" as its stem instead of ending up
    // with none.
    if (end - begin > 3 && std::memcmp(found_path.path + begin, "lib", 3) == 0) begin += 3;
#endif
    found_path.stem_begin = begin;
    found_path.stem_end = end;

    std::size_t n = 0;
#ifdef _WIN32
    if (end > begin) {
        BOOL lossy = FALSE;
        const int written = WideCharToMultiByte(1252, 0, found_path.path + begin, static_cast<int>(end - begin),
                                                found_path.stem, sizeof found_path.stem - 1, "?", &lossy);
        n = written > 0 ? static_cast<std::size_t>(written) : 0;
    }
#else
    // Only this copy is cut, at 255 bytes; the offsets still cover the whole stem.
    n = end - begin < sizeof found_path.stem - 1 ? end - begin : sizeof found_path.stem - 1;
    std::memcpy(found_path.stem, found_path.path + begin, n);
#endif
    found_path.stem[n] = '\0';
}

#ifdef _WIN32
INIT_ONCE path_once = INIT_ONCE_STATIC_INIT;
BOOL CALLBACK find_path_once(PINIT_ONCE, PVOID, PVOID*)
{
    find_path();
    // TRUE marks the work as done even when no path was found, so a failed lookup is not tried
    // again.
    return TRUE;
}
const DriverPath& driver_path()
{
    InitOnceExecuteOnce(&path_once, find_path_once, nullptr, nullptr);
    return found_path;
}
#else
pthread_once_t path_once = PTHREAD_ONCE_INIT;
// Threads that arrive during the first call wait until find_path has finished.
const DriverPath& driver_path()
{
    pthread_once(&path_once, find_path);
    return found_path;
}
#endif

}  // namespace

const char* driver_stem() { return driver_path().stem; }

namespace {

// <folder>/<stem><suffix> into `path`; false if there is no driver path or
// it does not fit.
bool beside(const char* suffix, PathChar* path, std::size_t capacity)
{
    const DriverPath& driver = driver_path();
    const std::size_t suffix_size = std::strlen(suffix);
    if (driver.stem_end <= driver.stem_begin) {
        errno = ENOENT;
        return false;
    }
    // The 1 is for the terminator: "/opt/x/bench3.ini" needs 7 + 6 + 4 + 1 = 18.
    if (driver.folder_end + (driver.stem_end - driver.stem_begin) + suffix_size + 1 > capacity) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::size_t n = driver.folder_end;
    std::memcpy(path, driver.path, n * sizeof(PathChar));
    for (std::size_t i = driver.stem_begin; i < driver.stem_end; ++i) path[n++] = driver.path[i];
    // Going through unsigned char keeps a byte above 127 from being sign-extended when it widens
    // to wchar_t.
    for (std::size_t i = 0; i < suffix_size; ++i) path[n++] = static_cast<PathChar>(static_cast<unsigned char>(suffix[i]));
    path[n] = 0;
    return true;
}

}  // namespace

std::FILE* open_beside_driver(const char* suffix, const char* mode)
{
    // Folder and stem take at most 4095 characters, so a suffix of up to 64 fits with its
    // terminator.
    PathChar path[kPathCapacity + 64];
    if (!beside(suffix, path, sizeof path / sizeof path[0])) return nullptr;
#ifdef _WIN32
    wchar_t wide_mode[8];
    std::size_t m = 0;
    for (; mode[m] && m < 7; ++m) wide_mode[m] = static_cast<unsigned char>(mode[m]);
    wide_mode[m] = 0;
    return _wfopen(path, wide_mode);
#else
    return std::fopen(path, mode);
#endif
}

#ifdef _WIN32
bool path_beside_driver(const char* suffix, wchar_t* path, std::size_t capacity)
{
    return beside(suffix, path, capacity);
}
#endif

}  // namespace fictif::kit
