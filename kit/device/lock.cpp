// The ticket lock: the counters change under a short inner lock, and a
// waiter sleeps on a condition variable until its ticket is served. The
// inner lock is held only to take a ticket or pass the turn, never while the
// caller works under the Lock.
#include "lock.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fictif::kit {

#ifdef _WIN32
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "Lock's storage holds an SRWLOCK and a CONDITION_VARIABLE");

namespace {
PSRWLOCK srw(void*& storage) { return reinterpret_cast<PSRWLOCK>(&storage); }
PCONDITION_VARIABLE condition(void*& storage) { return reinterpret_cast<PCONDITION_VARIABLE>(&storage); }
}  // namespace

void Lock::lock()
{
    AcquireSRWLockExclusive(srw(mutex_));
    const unsigned ticket = next_ticket_++;
    while (serving_ != ticket) SleepConditionVariableSRW(condition(turn_), srw(mutex_), INFINITE, 0);
    ReleaseSRWLockExclusive(srw(mutex_));
}

void Lock::unlock()
{
    AcquireSRWLockExclusive(srw(mutex_));
    const bool waiters = next_ticket_ - ++serving_ != 0;
    ReleaseSRWLockExclusive(srw(mutex_));
    if (waiters) WakeAllConditionVariable(condition(turn_));
}

unsigned Lock::callers() const
{
    AcquireSRWLockShared(srw(mutex_));
    const unsigned n = next_ticket_ - serving_;
    ReleaseSRWLockShared(srw(mutex_));
    return n;
}
#else
void Lock::lock()
{
    pthread_mutex_lock(&mutex_);
    const unsigned ticket = next_ticket_++;
    while (serving_ != ticket) pthread_cond_wait(&turn_, &mutex_);
    pthread_mutex_unlock(&mutex_);
}

void Lock::unlock()
{
    pthread_mutex_lock(&mutex_);
    const bool waiters = next_ticket_ - ++serving_ != 0;
    pthread_mutex_unlock(&mutex_);
    if (waiters) pthread_cond_broadcast(&turn_);
}

unsigned Lock::callers() const
{
    pthread_mutex_lock(&mutex_);
    const unsigned n = next_ticket_ - serving_;
    pthread_mutex_unlock(&mutex_);
    return n;
}
#endif

}  // namespace fictif::kit
