// Every operation under the c prefix, cdecl: the same code as its std twin.
#include "entries.h"
#include "fictif.h"

using namespace fictif;

#define FICTIF_CDECL_ENTRY(result, stem, parameters, code) \
    FICTIF_API result FICTIF_CDECL c##stem parameters { return code; }
FICTIF_ENTRIES(FICTIF_CDECL_ENTRY)
