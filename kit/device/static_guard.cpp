// The guard of a function-local static's initialisation, for the device's
// code on Windows: the compiler calls __cxa_guard_acquire before running a
// static's initialiser and __cxa_guard_release after. The C++ runtime's own
// would link its exception support into the DLL (it throws when an
// initialiser reaches its own static again), about 140 KB; this one, found
// first in the kit's library, waits on one SRWLOCK and condition variable.
//
// The guard is 64 bits: its first byte, which the compiler's own code reads
// before calling here, says the static is initialised; the second that a
// thread is initialising it, the next four which thread.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

SRWLOCK guard_lock = SRWLOCK_INIT;
CONDITION_VARIABLE initialised = CONDITION_VARIABLE_INIT;

struct Guard {
    unsigned char done;
    unsigned char pending;
    unsigned char unused[2];
    DWORD thread;
};
static_assert(sizeof(Guard) == sizeof(std::int64_t));

Guard* guard_of(std::int64_t* guard) { return reinterpret_cast<Guard*>(guard); }

}  // namespace

extern "C" int __cxa_guard_acquire(std::int64_t* guard)
{
    Guard* g = guard_of(guard);
    if (__atomic_load_n(&g->done, __ATOMIC_ACQUIRE)) return 0;
    AcquireSRWLockExclusive(&guard_lock);
    while (g->pending) {
        // An initialiser that reaches its own static again would wait for
        // itself forever: end the process, as the C++ runtime does.
        if (g->thread == GetCurrentThreadId()) std::abort();
        SleepConditionVariableSRW(&initialised, &guard_lock, INFINITE, 0);
    }
    const bool mine = !g->done;
    if (mine) {
        g->pending = 1;
        g->thread = GetCurrentThreadId();
    }
    ReleaseSRWLockExclusive(&guard_lock);
    return mine ? 1 : 0;
}

extern "C" void __cxa_guard_release(std::int64_t* guard)
{
    Guard* g = guard_of(guard);
    AcquireSRWLockExclusive(&guard_lock);
    g->pending = 0;
    __atomic_store_n(&g->done, 1, __ATOMIC_RELEASE);
    ReleaseSRWLockExclusive(&guard_lock);
    WakeAllConditionVariable(&initialised);
}

extern "C" void __cxa_guard_abort(std::int64_t* guard)
{
    Guard* g = guard_of(guard);
    AcquireSRWLockExclusive(&guard_lock);
    g->pending = 0;
    ReleaseSRWLockExclusive(&guard_lock);
    WakeAllConditionVariable(&initialised);
}
