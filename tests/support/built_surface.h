// Which functions of the interface this library builds.
#ifndef FICTIF_TESTS_BUILT_SURFACE_H
#define FICTIF_TESTS_BUILT_SURFACE_H

#include <string>
#include <vector>

#include "interface_catalogue.h"
#include "library.h"

namespace fictif::test {

inline bool is_built(const catalogue::Function&) { return true; }

inline std::vector<catalogue::Function> built_functions()
{
    std::vector<catalogue::Function> list;
    for (const auto& f : catalogue::functions())
        if (is_built(f)) list.push_back(f);
    return list;
}

// Every name the library should export, in byte order.
inline std::vector<std::string> built_export_names(bool with_decorated)
{
    std::vector<std::string> names;
    for (const std::string& name : catalogue::export_names(with_decorated)) {
        const auto f = catalogue::find(name);
        if (!f || is_built(*f)) names.push_back(name);
    }
    return names;
}

}  // namespace fictif::test

#endif
