// A bench's circuit: R, C and how its inputs read, from the driver's
// settings (rc_circuit.ini beside it), read on first use.
#ifndef FICTIF_DEVICES_RC_CIRCUIT_PARAMETERS_H
#define FICTIF_DEVICES_RC_CIRCUIT_PARAMETERS_H

#include "rc_circuit.h"

namespace rc_circuit {

const Parameters& parameters();

}  // namespace rc_circuit

#endif
