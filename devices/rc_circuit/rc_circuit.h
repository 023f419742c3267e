// The circuit of the RC device: a generator E in series with a switch K, a
// resistor R and a capacitor C. Its state is process-wide and guarded by a
// lock, so that a host may call from several threads.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_RC_CIRCUIT_H
#define FICTIF_DEVICES_RC_CIRCUIT_RC_CIRCUIT_H

#include <cstdint>

namespace rc_circuit {

// What a bench's circuit is, and how its inputs read it.
struct Parameters {
    double resistance = 10e3;     // ohms
    double capacitance = 100e-6;  // farads
    double noise = 0.0;           // V, the standard deviation of each reading's noise
    std::uint64_t seed = 1;       // of the noise's sequence
    int bits = 0;                 // 0: exact readings; N: quantised to N bits over each input's range

    double time_constant() const { return resistance * capacitance; }
};

// The readings, at the moment of the call: the voltage applied to the RC
// branch (E when K is on, else 0), the capacitor's u_C, the resistor's u_R.
struct Voltages {
    double applied;
    double capacitor;
    double resistor;
};
Voltages voltages(const Parameters& circuit);

// Analog input `input` (0, 1 or 2: applied, u_C, u_R) as its converter
// reads it, with the circuit's noise and quantisation.
double reading(const Parameters& circuit, int input);

double generator();  // E, as last set
bool switch_on();    // K

// Each change ends the circuit's current segment at the moment of the call
// and starts the next from the capacitor's voltage then. `volts` must be
// finite.
void set_generator(const Parameters& circuit, double volts);
void set_switch(const Parameters& circuit, bool on);

// The bench's circuit becomes `after`: the segment ends at the moment of
// the call, evaluated with `before`, and the next starts from the
// capacitor's voltage then; the noise starts its sequence again from the
// new seed.
void change_circuit(const Parameters& before, const Parameters& after);

}  // namespace rc_circuit

#endif
