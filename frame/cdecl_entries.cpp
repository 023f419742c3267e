// The cdecl twins of the native operations: each forwards its arguments to
// the stdcall operation of the same stem and returns its result unchanged.
#include "fictif.h"

FICTIF_API int FICTIF_CDECL cea(int channel) { return stdea(channel); }
FICTIF_API double FICTIF_CDECL cead(int channel) { return stdead(channel); }
FICTIF_API int FICTIF_CDECL ceb(int channel) { return stdeb(channel); }
FICTIF_API int FICTIF_CDECL csa(int channel, int value) { return stdsa(channel, value); }
FICTIF_API double FICTIF_CDECL csad(int channel, double value) { return stdsad(channel, value); }
FICTIF_API int FICTIF_CDECL csb(int channel, int value) { return stdsb(channel, value); }
FICTIF_API int FICTIF_CDECL crsa(int channel) { return stdrsa(channel); }
FICTIF_API double FICTIF_CDECL crsad(int channel) { return stdrsad(channel); }
FICTIF_API int FICTIF_CDECL crsb(int channel) { return stdrsb(channel); }
FICTIF_API const char* FICTIF_CDECL cnea(int channel) { return stdnea(channel); }
FICTIF_API const char* FICTIF_CDECL cnead(int channel) { return stdnead(channel); }
FICTIF_API const char* FICTIF_CDECL cnsa(int channel) { return stdnsa(channel); }
FICTIF_API const char* FICTIF_CDECL cnsad(int channel) { return stdnsad(channel); }
FICTIF_API const char* FICTIF_CDECL cneb(int channel) { return stdneb(channel); }
FICTIF_API const char* FICTIF_CDECL cnsb(int channel) { return stdnsb(channel); }
FICTIF_API const char* FICTIF_CDECL ctitre(void) { return stdtitre(); }
FICTIF_API const char* FICTIF_CDECL cdetail(void) { return stddetail(); }
