// The broken driver's floating reading: its channel conversion is the bare
// conversion instruction, which for a NaN or an out-of-range channel raises
// invalid-operation. A host that unmasked it (as Pascal hosts do) dies.
#include <emmintrin.h>

#include "fictif.h"

extern "C" double FICTIF_STDCALL faulty_eadouble(double channel)
{
    return stdead(_mm_cvttsd_si32(_mm_set_sd(channel)));
}
