// A driver library opened by the probe, with calls by export name.
#ifndef FICTIF_PROBE_DRIVER_H
#define FICTIF_PROBE_DRIVER_H

#include <optional>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "invoke.h"

namespace fictif::probe {

class Driver {
public:
    // The longest text the probe believes a library; longer is a fault.
    static constexpr std::size_t kTextBound = 4096;

    explicit Driver(const std::string& path) : library_(path), path_(path) {}

    bool loaded() const { return library_.loaded(); }
    const std::string& error() const { return library_.error(); }
    const std::string& path() const { return path_; }
    const host::DynamicLibrary& library() const { return library_; }

    // Whether the library exports at least one name of the interface.
    bool has_any_export() const;

    // Calls the export `name` with `args`; nothing if it is not exported.
    std::optional<host::Value> call(const std::string& name, const std::vector<host::Value>& args) const;

    // How many channels from 0 have a name under any of `name_exports`
    // (name operations taking an int channel); a channel counts while one
    // of them gives it a readable, non-empty name.
    int named_channel_count(const std::vector<std::string>& name_exports) const;

    // Shorthands for the calls the panel makes.
    std::optional<host::Value> call_int(const std::string& name, int channel) const;
    std::optional<host::Value> call_double(const std::string& name, double channel) const;
    std::optional<host::Value> call_text(const std::string& name, const std::string& channel) const;

private:
    host::DynamicLibrary library_;
    std::string path_;
};

// Why `path` cannot be opened as a driver, in words for the user.
std::string explain_load_failure(const std::string& path, const std::string& loader_error);

}  // namespace fictif::probe

#endif
