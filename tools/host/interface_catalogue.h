// The driver interface as a host sees it: every export name, and the
// signature each function name gives it: the catalogue names every function
// by a prefix (std, c), a stem and a flavour suffix ("", double, str), and
// the stem and suffix give the parameters and result.
#ifndef FICTIF_HOST_INTERFACE_CATALOGUE_H
#define FICTIF_HOST_INTERFACE_CATALOGUE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fictif::host::catalogue {

enum class Convention { Std, Cdecl };
enum class Flavour { Native, Floating, Text };
// The kind of an argument or a result. A name text and a result text are
// both `Text`; `Name` marks a text result that is a channel or device name.
enum class Kind { Int, Double, Text, Name };

struct Function {
    std::string name;  // the plain exported name, e.g. "stdsad"
    Convention convention;
    Flavour flavour;
    std::string stem;  // e.g. "sad"
    std::vector<Kind> args;
    Kind result;

    // Bytes of arguments on the 32-bit x86 stack: 4 per int or text, 8 per double.
    int arg_bytes() const;
    // "stdsad@12" for a std function; the plain name for a c function.
    std::string decorated_name() const;
    bool returns_double() const { return result == Kind::Double; }
};

// Every function of the interface, in the byte order of their names.
const std::vector<Function>& functions();

// The function that `name` names by the catalogue's naming (plain or decorated),
// or nothing if it names none.
std::optional<Function> find(std::string_view name);

// The names exported for the class DllClass.
const std::vector<std::string>& class_exports();

// Every export name, in byte order: the functions, the decorated aliases of
// the std functions when `with_decorated`, and the class names.
std::vector<std::string> export_names(bool with_decorated);

}  // namespace fictif::host::catalogue

#endif
