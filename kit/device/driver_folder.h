// fictif::kit::driver_folder(): the folder of the driver's own file (the
// DLL or shared object the calling code is in), not the host's, nor the
// current folder, as a path that keeps every character of it: UTF-16 on
// Windows, read with the wide API, the file system's bytes elsewhere.
//
//   std::FILE* file = (fictif::kit::driver_folder() / "capteur8.ini").open("rb");
//
// A NativePath is a plain buffer: it needs neither std::filesystem nor
// std::string, each of which would add about a megabyte to a win32 DLL
// (their code throws, which links in the C++ runtime's exception support).
#ifndef FICTIF_KIT_DRIVER_FOLDER_H
#define FICTIF_KIT_DRIVER_FOLDER_H

#include <cstddef>
#include <cstdio>

namespace fictif::kit {

#ifdef _WIN32
using PathChar = wchar_t;
#else
using PathChar = char;
#endif

// A NUL-terminated path in the system's own characters, empty when the
// system could not say or the path would pass its capacity.
class NativePath {
public:
    static constexpr std::size_t kCapacity = 4096;  // characters, the NUL included

    const PathChar* c_str() const { return text_; }  // for CreateFileW, _wfopen, open
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // This path and `name` (UTF-8, one file name or a relative path with
    // '/') joined by a separator; empty if this path is empty or the whole
    // would not fit.
    NativePath operator/(const char* name) const;

    // The file opened with the C runtime's fopen modes ("rb", "r", "wb",
    // "a"...), through the wide API on Windows. Null if it cannot.
    std::FILE* open(const char* mode) const;

private:
    friend NativePath driver_file();
    friend NativePath driver_folder();
    PathChar text_[kCapacity] = {};
    std::size_t size_ = 0;
};

// The folder of the driver's own file, without a separator at the end.
NativePath driver_folder();

// The driver's own file: a driver that takes what it does from its name (a
// script of the same name beside it) reads it here.
NativePath driver_file();

// The file name at the end of `path`, in UTF-8 (converted from UTF-16 on
// Windows) into `out`; false if it has none or it does not fit `size` bytes.
bool file_name_of(const NativePath& path, char* out, std::size_t size);

}  // namespace fictif::kit

#endif
