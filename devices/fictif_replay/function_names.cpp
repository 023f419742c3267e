// The stems of the interface and their flavours' names.
#include "function_names.h"

#include <array>

namespace replay {
namespace {

// Turns a function's name into its operation and flavour by searching one fixed table, once the
// prefix is off. A row's stem means the native flavour, its other two names the floating and text
// ones.
struct Stem {
    std::string_view stem;
    Op op;
    std::string_view floating, text;  // the flavours' names, "" where there is none
};
constexpr std::array<Stem, 17> kStems{{
    {"ea", Op::ea, "", ""},
    {"ead", Op::ead, "eadouble", "eadstr"},
    {"eb", Op::eb, "ebdouble", "ebstr"},
    {"rsa", Op::rsa, "", ""},
    {"rsad", Op::rsad, "", ""},
    {"rsb", Op::rsb, "", ""},
    {"sa", Op::sa, "", ""},
    {"sad", Op::sad, "sadouble", "sadstr"},
    {"sb", Op::sb, "sbdouble", "sbstr"},
    {"nea", Op::nea, "", ""},
    {"nead", Op::nead, "neadouble", "neadstr"},
    {"nsa", Op::nsa, "", ""},
    {"nsad", Op::nsad, "nsadouble", "nsadstr"},
    {"neb", Op::neb, "nebdouble", "nebstr"},
    {"nsb", Op::nsb, "nsbdouble", "nsbstr"},
    {"titre", Op::titre, "", ""},
    {"detail", Op::detail, "", ""},
}};

}  // namespace

std::optional<Named> named_function(std::string_view name)
{
    // One of the prefixes is required: "ead" alone names nothing, while "stdeadouble" leaves
    // "eadouble", the floating name of ead.
    if (name.starts_with("std")) name.remove_prefix(3);
    else if (name.starts_with("c")) name.remove_prefix(1);
    else return std::nullopt;
    for (const Stem& s : kStems) {
        if (name == s.stem) return Named{s.op, Flavour::native};
        // Without the empty test, a bare "std" would match the first row that lacks this flavour.
        if (!s.floating.empty() && name == s.floating) return Named{s.op, Flavour::floating};
        if (!s.text.empty() && name == s.text) return Named{s.op, Flavour::text};
    }
    return std::nullopt;
}

}  // namespace replay
