// Loads a driver library by path and resolves its exports by name, the way
// a host does. Paths are UTF-8 strings on every platform; on Windows they
// reach the system through its wide (UTF-16) functions.
#ifndef FICTIF_HOST_DYNAMIC_LIBRARY_H
#define FICTIF_HOST_DYNAMIC_LIBRARY_H

#include <filesystem>
#include <string>

namespace fictif::host {

// The directory of the running program.
std::string program_directory();

// The running program's own file.
std::string program_path();

// `file` in the running program's directory.
std::string beside_program(const std::string& file);

// A path this platform's file functions accept for `path`: under Wine, a
// Unix path ("/home/...") is given the drive Wine maps it to; elsewhere
// the path is unchanged.
std::string host_path(const std::string& path);

// `path` (UTF-8) as this platform's path type, through host_path, and back.
std::filesystem::path native_path(const std::string& path);
std::string utf8_path(const std::filesystem::path& path);

// `path` made absolute against the current directory, through host_path:
// the one file a name means, whatever the loader's search order.
std::string absolute_path(const std::string& path);

class DynamicLibrary {
public:
    // Loads the file `path` names (made absolute first), never a library
    // of the same name found elsewhere by the loader's search.
    explicit DynamicLibrary(const std::string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }
    // The system's error code of a failed load (Windows), or 0.
    unsigned long error_code() const { return error_code_; }

    // The full path of the file loaded, as the loader reports it.
    std::string loaded_path() const;

    // The address exported under `name`, or nullptr.
    void* symbol(const std::string& name) const;

    template <class Fn>
    Fn function(const std::string& name) const
    {
        return reinterpret_cast<Fn>(symbol(name));
    }

    void unload();

private:
    void* handle_ = nullptr;
    std::string error_;
    unsigned long error_code_ = 0;
};

}  // namespace fictif::host

#endif
