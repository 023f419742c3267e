// DllClass is exported for hosts that look for it; the library never makes
// one. Defining the destructor here makes this file the home of its vtable.
#include "fictif.h"

DllClass::DllClass() = default;
DllClass::~DllClass() = default;
