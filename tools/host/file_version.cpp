// Reads the version resource of a library file.
#include "file_version.h"

#include "dynamic_library.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#endif

namespace fictif::host {

#ifdef _WIN32
// Loads the version resource of the file into memory and copies its fixed version number and a few
// named strings into a FileVersion. A file whose resource cannot be sized or read gives nothing,
// while a field missing from a readable resource is just left empty. Outside Windows the answer is
// nothing for any path.
std::optional<FileVersion> file_version(const std::string& path)
{
    const std::filesystem::path file = native_path(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) return std::nullopt;
    std::vector<char> data(size);
    if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return std::nullopt;
    FileVersion v;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
        v.file_version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) +
                         "." + std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionLS));
    }
    const auto string_value = [&](const char* name) -> std::string {
        char* text = nullptr;
        UINT n = 0;
        // Strings are looked up in the 040904E4 block alone; text stored under another block comes
        // back as "".
        const std::string key = std::string("\\StringFileInfo\\040904E4\\") + name;
        if (!VerQueryValueA(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &n) || !text) return "";
        return std::string(text);
    };
    v.product_name = string_value("ProductName");
    v.product_version = string_value("ProductVersion");
    v.description = string_value("FileDescription");
    v.original_name = string_value("OriginalFilename");
    v.copyright = string_value("LegalCopyright");
    return v;
}
#else
std::optional<FileVersion> file_version(const std::string&) { return std::nullopt; }
#endif

}  // namespace fictif::host
