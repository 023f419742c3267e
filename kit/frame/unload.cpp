// The device's on_unload, run when the shared object is unloaded (dlclose,
// or the process's exit).
#include "operations.h"

namespace {

[[gnu::destructor]] void unload_device() { fictif::device::on_unload(); }

}  // namespace
