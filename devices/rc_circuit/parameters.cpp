// Reads the circuit's parameters from its settings file, once, at first use.
#include "parameters.h"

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

}  // namespace

const Parameters& parameters()
{
    static const Parameters circuit = read_parameters();
    return circuit;
}

}  // namespace rc_circuit
