/* A driver whose title comes from another library, absent_dependency,
 * which the loader cannot find. */
#include "fixture_driver.h"

IMPORT const char* absent_title(void);

EXPORT const char* STDCALL stdtitre(void) { return absent_title(); }
