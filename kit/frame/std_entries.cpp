// Every operation under the std prefix, stdcall.
#include "entries.h"
#include "fictif.h"
#include "traced_entry.h"

using namespace fictif;

#define FICTIF_STD_ENTRY(result, stem, parameters, code) \
    FICTIF_API result FICTIF_STDCALL std##stem parameters { FICTIF_TRACED_ENTRY("std" #stem, code) }
FICTIF_ENTRIES(FICTIF_STD_ENTRY)
