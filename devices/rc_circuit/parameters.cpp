#include "parameters.h"

namespace rc_circuit {

const Parameters& parameters()
{
    static const Parameters circuit;
    return circuit;
}

}  // namespace rc_circuit
