#include "options.h"

#include <cstring>

#include "dynamic_library.h"

namespace fictif::bench {

Options read_options(int argc, char** argv)
{
    Options o{host::beside_program(FICTIF_LIBRARY_FILE), host::beside_program(FICTIF_EMPTY_LIBRARY_FILE), "", {}};
    o.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (has_value && !std::strcmp(argv[i], "--library")) {
            o.library = host::host_path(argv[++i]);
        } else if (has_value && !std::strcmp(argv[i], "--empty-library")) {
            o.empty_library = host::host_path(argv[++i]);
        } else if (has_value && !std::strcmp(argv[i], "--json")) {
            o.json = host::host_path(argv[++i]);
        } else {
            o.rest.push_back(argv[i]);
        }
    }
    return o;
}

}  // namespace fictif::bench
