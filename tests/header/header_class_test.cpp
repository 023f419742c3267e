// A C++ host built against fictif.h and linked to the library: the header
// compiles as C++ and the exported class links.
#include <cstdio>
#include <memory>

#include "fictif.h"

int main()
{
    auto object = std::make_unique<DllClass>();  // exported constructor, virtual deleting destructor
    object.reset();
    { DllClass local; }  // exported complete destructor
    if (stdea(1) != 3 || cead(2) != 6.66) {
        std::fprintf(stderr, "the declarations do not reach the library\n");
        return 1;
    }
    std::puts("the header serves C++ hosts");
    return 0;
}
