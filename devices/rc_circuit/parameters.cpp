// Reads the circuit's parameters from its settings file at first use, and
// again each time the kit applies a changed file: the circuit's state goes
// on from the moment of the change with the new R and C.
#include "parameters.h"

#include <atomic>

#include "lock.h"
#include "settings.h"

namespace rc_circuit {
namespace {

Parameters read_parameters()
{
    const fictif::kit::Settings& settings = fictif::kit::settings();
    Parameters circuit;
    circuit.resistance = settings.number("circuit", "R");
    circuit.capacitance = settings.number("circuit", "C");
    circuit.noise = settings.number("circuit", "noise");
    circuit.seed = static_cast<std::uint64_t>(settings.integer("circuit", "seed"));
    circuit.bits = static_cast<int>(settings.integer("circuit", "bits"));
    return circuit;
}

// Two sets, the one in force and the one before it: a call that took the
// one in force just before a change reads it whole, as the next change
// comes 250 ms later at the least.
constinit Parameters sets[2];
constinit std::atomic<int> in_force{0};
constinit std::atomic<unsigned> read_generation{0};  // of the settings the set in force was read from
constinit fictif::kit::Lock change_lock;

}  // namespace

const Parameters& parameters()
{
    const unsigned generation = fictif::kit::settings_generation();
    if (generation != read_generation.load(std::memory_order_acquire)) [[unlikely]] {
        const fictif::kit::LockGuard hold(change_lock);
        if (generation != read_generation.load(std::memory_order_relaxed)) {
            const int before = in_force.load(std::memory_order_relaxed);
            const int next = read_generation.load(std::memory_order_relaxed) == 0 ? before : 1 - before;
            sets[next] = read_parameters();
            if (read_generation.load(std::memory_order_relaxed) != 0) change_circuit(sets[before], sets[next]);
            in_force.store(next, std::memory_order_release);
            read_generation.store(generation, std::memory_order_release);
        }
    }
    return sets[in_force.load(std::memory_order_acquire)];
}

}  // namespace rc_circuit
