/* A driver with a little of the interface: its texts and one name, and no
 * inputs, outputs or flavours. fictif-probe check lists what is missing and
 * reports what it could not check as not checked, not as holding. */
#include "fixture_driver.h"

EXPORT const char* STDCALL stdtitre(void) { return "Appareil partiel"; }
EXPORT const char* STDCALL stddetail(void) { return "Un pilote qui n'a que ses textes"; }
EXPORT const char* STDCALL stdnea(int channel) { return channel == 0 ? "entr\xE9" "e partielle 0" : ""; }
