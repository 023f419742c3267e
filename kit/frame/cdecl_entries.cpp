// Every operation under the c prefix, cdecl: the same code as its std twin.
#include "entries.h"
#include "fictif.h"
#include "traced_entry.h"

using namespace fictif;

#define FICTIF_CDECL_ENTRY(result, stem, parameters, code) \
    FICTIF_API result FICTIF_CDECL c##stem parameters { FICTIF_TRACED_ENTRY("c" #stem, code) }
FICTIF_ENTRIES(FICTIF_CDECL_ENTRY)
