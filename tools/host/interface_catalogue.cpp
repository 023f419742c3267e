// The interface's export names and the signature each name gives.
#include "interface_catalogue.h"

#include <algorithm>

namespace fictif::host::catalogue {
namespace {

// Builds the list of interface functions from a table of stems, and the export names from that
// list. A stem is expanded by convention and, where it has them, by flavour, with make working out
// the name and signature of one combination. The sorted list is built on first use and then
// shared, so lookups and name lists agree with each other. The 17 stems, 8 of them with flavours,
// give 33 names per convention, 66 in all.
struct Stem {
    const char* stem;
    std::vector<Kind> args;
    Kind result;
    bool has_flavours;  // floating and text flavours exist
};

// The operation stems with their native signatures.
const std::vector<Stem>& stems()
{
    static const std::vector<Stem> table = {
        {"ea", {Kind::Int}, Kind::Int, false},
        {"nea", {Kind::Int}, Kind::Name, false},
        {"ead", {Kind::Int}, Kind::Double, true},
        {"nead", {Kind::Int}, Kind::Name, true},
        {"sa", {Kind::Int, Kind::Int}, Kind::Int, false},
        {"nsa", {Kind::Int}, Kind::Name, false},
        {"sad", {Kind::Int, Kind::Double}, Kind::Double, true},
        {"nsad", {Kind::Int}, Kind::Name, true},
        {"rsa", {Kind::Int}, Kind::Int, false},
        {"rsad", {Kind::Int}, Kind::Double, false},
        {"eb", {Kind::Int}, Kind::Int, true},
        {"neb", {Kind::Int}, Kind::Name, true},
        {"sb", {Kind::Int, Kind::Int}, Kind::Int, true},
        {"nsb", {Kind::Int}, Kind::Name, true},
        {"rsb", {Kind::Int}, Kind::Int, false},
        {"titre", {}, Kind::Name, false},
        {"detail", {}, Kind::Name, false},
    };
    return table;
}

// "ead" + double gives "eadouble": the suffix shares a stem's final d.
std::string flavour_suffix(const std::string& stem, Flavour flavour)
{
    switch (flavour) {
    case Flavour::Native: return "";
    // "sad" becomes "sadouble", while "eb" becomes "ebdouble". The stem must not be empty.
    case Flavour::Floating: return stem.back() == 'd' ? "ouble" : "double";
    case Flavour::Text: return "str";
    }
    return "";
}

Function make(const Stem& s, Convention convention, Flavour flavour)
{
    Function f;
    f.convention = convention;
    f.flavour = flavour;
    f.stem = s.stem;
    f.name = (convention == Convention::Std ? "std" : "c") + f.stem + flavour_suffix(f.stem, flavour);
    f.args = s.args;
    f.result = s.result;
    // A flavour carries all arguments in one kind, the channel number included: "stdsad" takes an
    // int and a double, "stdsadouble" two doubles and "stdsadstr" two texts. A Name result stays a
    // Name, as names are text in any flavour.
    if (flavour != Flavour::Native) {
        const Kind carrier = flavour == Flavour::Floating ? Kind::Double : Kind::Text;
        std::fill(f.args.begin(), f.args.end(), carrier);
        if (f.result != Kind::Name) f.result = carrier;
    }
    return f;
}

}  // namespace

int Function::arg_bytes() const
{
    int bytes = 0;
    // A text counts as a 4-byte pointer whatever the host's own pointer size: "sad" takes 4 + 8 =
    // 12 bytes, its floating flavour 16.
    for (Kind k : args) bytes += k == Kind::Double ? 8 : 4;
    return bytes;
}

std::string Function::decorated_name() const
{
    if (convention == Convention::Cdecl) return name;
    // A function without arguments still gets a suffix, as in "stdtitre@0".
    return name + "@" + std::to_string(arg_bytes());
}

const std::vector<Function>& functions()
{
    // The lambda runs once, on the first call; the returned reference stays valid until the
    // program ends.
    static const std::vector<Function> all = [] {
        std::vector<Function> list;
        for (const Stem& s : stems()) {
            for (Convention c : {Convention::Std, Convention::Cdecl}) {
                list.push_back(make(s, c, Flavour::Native));
                if (s.has_flavours) {
                    list.push_back(make(s, c, Flavour::Floating));
                    list.push_back(make(s, c, Flavour::Text));
                }
            }
        }
        std::sort(list.begin(), list.end(),
                  [](const Function& a, const Function& b) { return a.name < b.name; });
        return list;
    }();
    return all;
}

std::optional<Function> find(std::string_view name)
{
    for (const Function& f : functions()) {
        // The byte count must match too: "stdead@4" is found, "stdead@8" is not, nor is "cead@4",
        // since a c function has no decorated form.
        if (name == f.name || name == f.decorated_name()) return f;
    }
    return std::nullopt;
}

const std::vector<std::string>& class_exports()
{
    static const std::vector<std::string> names = {
        "_ZN8DllClassC1Ev",  // complete constructor
        "_ZN8DllClassC2Ev",  // base constructor
        "_ZN8DllClassD0Ev",  // deleting destructor
        "_ZN8DllClassD1Ev",  // complete destructor
        "_ZN8DllClassD2Ev",  // base destructor
        "_ZTV8DllClass",     // virtual table
    };
    return names;
}

std::vector<std::string> export_names(bool with_decorated)
{
    std::vector<std::string> names = class_exports();
    for (const Function& f : functions()) {
        names.push_back(f.name);
        // Adds 33 aliases to the 66 functions and 6 class names, 105 in all.
        if (with_decorated && f.convention == Convention::Std) names.push_back(f.decorated_name());
    }
    // In byte order '_' comes before lowercase letters and '@' too, so the class names lead and
    // "stdea@4" falls between "stdea" and "stdead".
    std::sort(names.begin(), names.end());  // std::string compares as unsigned bytes
    return names;
}

}  // namespace fictif::host::catalogue
