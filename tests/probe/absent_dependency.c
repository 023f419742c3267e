/* A library that a fixture driver imports from, kept where the loader
 * does not look, so that the driver cannot be loaded. */
#include "fixture_driver.h"

EXPORT const char* absent_title(void) { return "Appareil d\xE9pendant"; }
