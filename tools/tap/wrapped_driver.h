// The driver a tap wraps: loaded at the first call the host makes (never
// while the system's loader lock is held), its exports resolved by name
// once, and released when the tap is unloaded.
#ifndef FICTIF_TAP_WRAPPED_DRIVER_H
#define FICTIF_TAP_WRAPPED_DRIVER_H

#include <atomic>

#include "entry_list.h"

namespace fictif::tap {

// One slot per exported function, std then c, in the order of the entry
// list: slot_std_<stem>, slot_c_<stem>.
enum Slot : int {
#define FICTIF_TAP_SLOTS(result, stem, parameters, code) slot_std_##stem, slot_c_##stem,
    FICTIF_ENTRIES(FICTIF_TAP_SLOTS)
#undef FICTIF_TAP_SLOTS
    slot_count
};

// The wrapped driver's entry of each slot, null for a function it does
// not export (or before it is loaded, or when it could not be).
extern void* entry_of[slot_count];

// 0 not yet tried, 1 being loaded, 2 tried (loaded or not).
extern std::atomic<int> load_state;

// Loads the wrapped driver if no call has yet; every caller returns once
// the one load is over.
void load_slow();

inline void load()
{
    if (load_state.load(std::memory_order_acquire) != 2) [[unlikely]] load_slow();
}

// The wrapped entry of a slot, the driver loaded first.
template <class Function>
inline Function entry(Slot slot)
{
    load();
    return reinterpret_cast<Function>(entry_of[slot]);
}

// Why the wrapped driver could not be loaded: "fictif_tap: cannot load
// C:\bench\real.dll: ...", in Windows-1252; "" once it is loaded.
const char* load_problem();

// Releases the wrapped driver when the tap is unloaded (the frame's unload
// notification calls it).
void release_at_unload();

}  // namespace fictif::tap

#endif
