// fictif::kit::Lock: the lock a device guards what it shares with (a port,
// a handle, a state of several fields).
//
//   static constinit inline fictif::kit::Lock port_lock;   // no code at load
//   ...
//   const fictif::kit::LockGuard hold(port_lock);          // or std::lock_guard
//
// Constant-initialised: a namespace-scope or static member Lock needs no
// code when the driver loads, and no destructor when it unloads (a
// std::mutex is neither on MinGW). Fair: callers are served first come,
// first served, so that with many host threads no call waits behind an
// unbounded number of later ones (a plain mutex lets the thread that has
// just released it take it again, and starves the others). Each caller
// takes a ticket and waits until the lock serves it; waiters sleep on a
// condition variable, not in a spin. Not recursive: a thread that holds the
// lock and takes it again waits for itself forever.
#ifndef FICTIF_KIT_LOCK_H
#define FICTIF_KIT_LOCK_H

#include <type_traits>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace fictif::kit {

class Lock {
public:
    constexpr Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    // Waits for this caller's turn: after every caller that came before it.
    void lock();
    void unlock();

    // The callers holding the lock or waiting for it, at the moment of the
    // call: for tests and diagnostics.
    unsigned callers() const;

private:
    unsigned next_ticket_ = 0;  // the ticket of the next caller
    unsigned serving_ = 0;      // the ticket that holds the lock
#ifdef _WIN32
    // An SRWLOCK and a CONDITION_VARIABLE, each one pointer, zero as their
    // initial state: declared here without <windows.h>.
    mutable void* mutex_ = nullptr;
    void* turn_ = nullptr;
#else
    mutable pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t turn_ = PTHREAD_COND_INITIALIZER;
#endif
};

static_assert((Lock(), std::is_trivially_destructible_v<Lock>),
              "a Lock is made at compile time and needs no destructor, so that a static one runs no code");

// Holds a Lock for its scope, as std::lock_guard does (Lock is
// BasicLockable, so std::lock_guard and std::scoped_lock work too).
class LockGuard {
public:
    explicit LockGuard(Lock& lock) : lock_(lock) { lock_.lock(); }
    ~LockGuard() { lock_.unlock(); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    Lock& lock_;
};

}  // namespace fictif::kit

#endif
