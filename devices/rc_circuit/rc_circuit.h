// The circuit of the RC device: a generator E in series with a switch K, a
// resistor R and a capacitor C. Its state is process-wide and guarded by a
// lock, so that a host may call from several threads.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_RC_CIRCUIT_H
#define FICTIF_DEVICES_RC_CIRCUIT_RC_CIRCUIT_H

namespace rc_circuit {

constexpr double kResistance = 10e3;     // ohms
constexpr double kCapacitance = 100e-6;  // farads
constexpr double kTimeConstant = kResistance * kCapacitance;  // 1 s

// The readings, at the moment of the call: the voltage applied to the RC
// branch (E when K is on, else 0), the capacitor's u_C, the resistor's u_R.
struct Voltages {
    double applied;
    double capacitor;
    double resistor;
};
Voltages voltages();

double generator();  // E, as last set
bool switch_on();    // K

// Each change ends the circuit's current segment at the moment of the call
// and starts the next from the capacitor's voltage then. `volts` must be
// finite.
void set_generator(double volts);
void set_switch(bool on);

}  // namespace rc_circuit

#endif
