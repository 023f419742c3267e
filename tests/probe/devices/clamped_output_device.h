// An analog output that clamps what it is asked to its range, 0 to 40
// (storing_output.h).
#ifndef FICTIF_TESTS_CLAMPED_OUTPUT_DEVICE_H
#define FICTIF_TESTS_CLAMPED_OUTPUT_DEVICE_H

#include "storing_output.h"

struct Device : StoringOutput<clamped_of> {
    static constexpr char file_name[] = "clamped_output";
    static constexpr char title[] = "Sortie born\xE9" "e";
    static constexpr char detail[] = "Consigne de 0 \xE0 40";
};

#endif
