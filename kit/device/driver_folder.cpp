// The folder of the driver's own file, found from an address inside it: the
// module the host loaded, wherever it lies, whatever characters its path
// has. Only the system's calls and plain buffers: nothing here may throw.
#include "driver_folder.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace fictif::kit {

namespace {

bool is_separator(PathChar c) { return c == '/' || (sizeof(PathChar) > 1 && c == '\\'); }

}  // namespace

NativePath driver_file()
{
    NativePath folder;
    std::size_t size = 0;
#ifdef _WIN32
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&driver_file), &module)) {
        return folder;
    }
    const DWORD n = GetModuleFileNameW(module, folder.text_, static_cast<DWORD>(NativePath::kCapacity));
    if (n == 0 || n >= NativePath::kCapacity) return NativePath();  // none, or cut short
    size = n;
#else
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&driver_file), &info) || !info.dli_fname) return folder;
    // The loader reports the path the library was opened by, maybe relative
    // to the current folder of that moment; made absolute against today's,
    // which a host does not change between loading and its first call.
    const char* file = info.dli_fname;
    if (file[0] != '/') {
        if (!getcwd(folder.text_, NativePath::kCapacity)) return NativePath();
        size = std::strlen(folder.text_);
        if (size > 0 && folder.text_[size - 1] != '/') folder.text_[size++] = '/';
    }
    const std::size_t n = std::strlen(file);
    if (size + n >= NativePath::kCapacity) return NativePath();
    std::memcpy(folder.text_ + size, file, n);
    size += n;
#endif
    folder.text_[size] = 0;
    folder.size_ = size;
    return folder;
}

NativePath driver_folder()
{
    NativePath folder = driver_file();
    // The folder: up to the last separator, which goes too, unless it is the
    // root's.
    std::size_t size = folder.size_;
    while (size > 0 && !is_separator(folder.text_[size - 1])) --size;
    if (size > 1 && !(sizeof(PathChar) > 1 && size == 3 && folder.text_[1] == ':')) --size;
    folder.text_[size] = 0;
    folder.size_ = size;
    return folder;
}

bool file_name_of(const NativePath& path, char* out, std::size_t size)
{
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path.c_str()[start - 1])) --start;
    const PathChar* name = path.c_str() + start;
    if (size == 0 || *name == 0) return false;
#ifdef _WIN32
    const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, out, static_cast<int>(size), nullptr, nullptr);
    if (n <= 0) return false;
#else
    const std::size_t n = std::strlen(name);
    if (n >= size) return false;
    std::memcpy(out, name, n + 1);
#endif
    return true;
}

NativePath NativePath::operator/(const char* name) const
{
    NativePath joined;
    if (empty() || !name) return joined;
    std::memcpy(joined.text_, text_, size_ * sizeof(PathChar));
    std::size_t size = size_;
    if (!is_separator(text_[size - 1])) joined.text_[size++] = sizeof(PathChar) > 1 ? '\\' : '/';
#ifdef _WIN32
    const int room = static_cast<int>(kCapacity - size);
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, joined.text_ + size, room);
    if (n <= 0) return NativePath();  // not UTF-8, or too long
    for (int i = 0; i < n; ++i) {
        if (joined.text_[size + i] == L'/') joined.text_[size + i] = L'\\';
    }
    size += static_cast<std::size_t>(n) - 1;
#else
    const std::size_t n = std::strlen(name);
    if (size + n >= kCapacity) return NativePath();
    std::memcpy(joined.text_ + size, name, n);
    size += n;
#endif
    joined.text_[size] = 0;
    joined.size_ = size;
    return joined;
}

std::FILE* NativePath::open(const char* mode) const
{
    if (empty() || !mode) return nullptr;
#ifdef _WIN32
    wchar_t wide_mode[16];
    std::size_t i = 0;
    for (; mode[i] && i + 1 < sizeof wide_mode / sizeof wide_mode[0]; ++i) wide_mode[i] = static_cast<wchar_t>(mode[i]);
    wide_mode[i] = 0;
    return _wfopen(text_, wide_mode);
#else
    return std::fopen(text_, mode);
#endif
}

}  // namespace fictif::kit
