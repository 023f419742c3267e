// The cdecl twins of the native operations: each answers exactly as the
// stdcall operation of the same stem, from the same device code and state.
#include "double_result.h"
#include "fictif.h"
#include "inputs.h"
#include "names.h"
#include "outputs.h"

using namespace fictif;

// With cdecl the caller clears the arguments from the stack, so a host must declare these entries
// as such on 32-bit x86. The channel passes through unchecked: the device code decides what an
// unknown one gives.
FICTIF_API int FICTIF_CDECL cea(int channel) { return device::ea(channel); }
FICTIF_API double FICTIF_CDECL cead(int channel) { return device::ead(channel); }
FICTIF_API int FICTIF_CDECL ceb(int channel) { return device::eb(channel); }
FICTIF_API int FICTIF_CDECL csa(int channel, int value) { return device::sa(channel, value); }
// Goes through double_result as stdsad does; a change to one twin's steps belongs in the other
// too.
FICTIF_API double FICTIF_CDECL csad(int channel, double value) { return double_result(device::sad(channel, value)); }
FICTIF_API int FICTIF_CDECL csb(int channel, int value) { return device::sb(channel, value); }
FICTIF_API int FICTIF_CDECL crsa(int channel) { return device::rsa(channel); }
// The read-back takes the same double_result step as the write, while cead returns its double
// directly.
FICTIF_API double FICTIF_CDECL crsad(int channel) { return double_result(device::rsad(channel)); }
FICTIF_API int FICTIF_CDECL crsb(int channel) { return device::rsb(channel); }
// The name entries hand on the device code's pointer without copying the text, so its lifetime is
// decided there.
FICTIF_API const char* FICTIF_CDECL cnea(int channel) { return device::nea(channel); }
FICTIF_API const char* FICTIF_CDECL cnead(int channel) { return device::nead(channel); }
FICTIF_API const char* FICTIF_CDECL cnsa(int channel) { return device::nsa(channel); }
FICTIF_API const char* FICTIF_CDECL cnsad(int channel) { return device::nsad(channel); }
FICTIF_API const char* FICTIF_CDECL cneb(int channel) { return device::neb(channel); }
FICTIF_API const char* FICTIF_CDECL cnsb(int channel) { return device::nsb(channel); }
FICTIF_API const char* FICTIF_CDECL ctitre(void) { return device::titre(); }
FICTIF_API const char* FICTIF_CDECL cdetail(void) { return device::detail(); }
