// The scaling device, guarded by the kit (the default).
#ifndef FICTIF_TESTS_SCALING_DEVICE_H
#define FICTIF_TESTS_SCALING_DEVICE_H

#include "scaling_code.h"

struct Device : ScalingCode {
    static constexpr char file_name[] = "scaling";
    static constexpr char title[] = "Appareil \xE0 \xE9" "chelle";
    // Its code meets every double the host writes, NaNs included: what the
    // guard is for.
    static constexpr bool checks_answers = false;
    static constexpr char detail[] = "Ses calculs sont gard\xE9s";
};

#endif
