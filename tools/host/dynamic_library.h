// Loads a driver library by path and resolves its exports by name, the way
// a host does.
#ifndef FICTIF_HOST_DYNAMIC_LIBRARY_H
#define FICTIF_HOST_DYNAMIC_LIBRARY_H

#include <string>

namespace fictif::host {

// The directory of the running program.
std::string program_directory();

// `file` in the running program's directory.
std::string beside_program(const std::string& file);

// A path this platform's file functions accept for `path` (under Wine, a
// Unix path is reached through drive Z:).
std::string host_path(const std::string& path);

class DynamicLibrary {
public:
    explicit DynamicLibrary(const std::string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string& error() const { return error_; }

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
};

}  // namespace fictif::host

#endif
