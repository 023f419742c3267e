// Reads the benchmark programs' shared command line.
#include "options.h"

#include <cstring>

#include "dynamic_library.h"

namespace fictif::bench {

Options read_options(int argc, char** argv)
{
    // The paths fill Libraries by position: library, empty_library, rc_library, build, before. All
    // are strings, so a reordered member would still compile and receive the wrong path.
    Options o{{host::beside_program(FICTIF_LIBRARY_FILE), host::beside_program(FICTIF_EMPTY_LIBRARY_FILE),
               host::beside_program(FICTIF_RC_LIBRARY_FILE), host::host_path(FICTIF_BUILD_DIR), ""},
              "",
              {}};
    o.rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, falls through to the rest, so argv[++i] stays
        // below argc.
        const bool has_value = i + 1 < argc;
        if (has_value && !std::strcmp(argv[i], "--library")) {
            o.libraries.library = host::host_path(argv[++i]);
        } else if (has_value && !std::strcmp(argv[i], "--empty-library")) {
            o.libraries.empty_library = host::host_path(argv[++i]);
        } else if (has_value && !std::strcmp(argv[i], "--before")) {
            o.libraries.before = host::host_path(argv[++i]);
        } else if (has_value && !std::strcmp(argv[i], "--json")) {
            o.json = host::host_path(argv[++i]);
        } else {
            // Only the pointer is stored, so argv must outlive the result. With argv[0] in front,
            // the first option left over is rest[1].
            o.rest.push_back(argv[i]);
        }
    }
    return o;
}

}  // namespace fictif::bench
