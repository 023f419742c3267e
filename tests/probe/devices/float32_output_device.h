// An analog output that is a float32 register, as a Modbus module's (storing_output.h).
#ifndef FICTIF_TESTS_FLOAT32_OUTPUT_DEVICE_H
#define FICTIF_TESTS_FLOAT32_OUTPUT_DEVICE_H

#include "storing_output.h"

struct Device : StoringOutput<float32_of> {
    static constexpr char file_name[] = "float32_output";
    static constexpr char title[] = "Sortie float32";
    static constexpr char detail[] = "Registre float32";
};

#endif
