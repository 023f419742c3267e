// Reading a text at an untrusted address without crashing.
#include "safe_read.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace fictif::host {
namespace {

// Copies `n` bytes from `address` if all of them are readable.
bool copy_if_readable(const char* address, std::size_t n, char* out)
{
#ifdef _WIN32
    const char* p = address;
    while (p < address + n) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(p, &info, sizeof info) == 0 || info.State != MEM_COMMIT) return false;
        const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                               PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
        if (!(info.Protect & readable) || (info.Protect & PAGE_GUARD)) return false;
        p = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
    }
    std::memcpy(out, address, n);
    return true;
#else
    // The kernel answers an unmapped address with an error, not a signal.
    static const int memory = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) return false;
    const auto offset = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(address));
    return pread(memory, out, n, offset) == static_cast<ssize_t>(n);
#endif
}

}  // namespace

std::optional<ReadText> read_text(const char* address, std::size_t bound)
{
    if (!address) return std::nullopt;
    ReadText result{"", false};
    constexpr std::size_t kPage = 4096;
    while (result.text.size() < bound) {
        const char* p = address + result.text.size();
        // Read up to the end of p's page: a page is readable as a whole.
        std::size_t n = kPage - reinterpret_cast<std::uintptr_t>(p) % kPage;
        n = std::min(n, bound - result.text.size());
        char chunk[kPage];
        if (!copy_if_readable(p, n, chunk)) return result.text.empty() ? std::nullopt : std::optional(result);
        const void* nul = std::memchr(chunk, '\0', n);
        if (nul) {
            result.text.append(chunk, static_cast<std::size_t>(static_cast<const char*>(nul) - chunk));
            result.terminated = true;
            return result;
        }
        result.text.append(chunk, n);
    }
    return result;
}

}  // namespace fictif::host
