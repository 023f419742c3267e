// A driver library opened by the probe, with calls by export name.
#ifndef FICTIF_PROBE_DRIVER_H
#define FICTIF_PROBE_DRIVER_H

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "driver/argument.h"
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
    // The full path of the file loaded, as the loader reports it.
    std::string loaded_path() const { return library_.loaded_path(); }
    const host::DynamicLibrary& library() const { return library_; }

    // Whether the library exports at least one name of the interface.
    bool has_any_export() const;

    // The function `name` names, when the library exports it.
    std::optional<host::catalogue::Function> exported(const std::string& name) const;

    // Calls `f` with `args`, each in the form its argument takes; nothing
    // if the library does not export `f` or `args` are not its arguments.
    std::optional<host::Value> call(const host::catalogue::Function& f, const std::vector<Argument>& args) const;
    std::optional<host::Value> call(const std::string& name, const std::vector<Argument>& args) const;

    // How many channels from 0 have a name under any of `name_exports`
    // (name operations taking an int channel); a channel counts while one
    // of them gives it a readable, non-empty name; at most
    // host::kMostChannelsPerKind.
    int named_channel_count(const std::vector<std::string>& name_exports) const;

private:
    host::DynamicLibrary library_;
    std::string path_;
};

// How many channels from 0 have a name under any of `name_exports`, each
// called through `call` (nothing for an export the library lacks): a
// channel counts while one of them gives it a readable, non-empty name; at
// most host::kMostChannelsPerKind.
using CallOf = std::function<std::optional<host::Value>(const host::catalogue::Function&, const std::vector<Argument>&)>;
int count_named_channels(const std::vector<std::string>& name_exports, const CallOf& call);

// The error value of `f`'s native form (777 for an int, -777 for a double),
// by which a driver says the device gave no answer.
double error_value(const host::catalogue::Function& f);
// Whether `v`, a result of `f`, is that: a number equal to it, or a text
// flavour's text of it ("-777.000000").
bool gave_no_answer(const host::catalogue::Function& f, const std::optional<host::Value>& v);

// Why `path` cannot be opened as a driver, in words for the user.
std::string explain_load_failure(const std::string& path, const host::DynamicLibrary& failed);

}  // namespace fictif::probe

#endif
