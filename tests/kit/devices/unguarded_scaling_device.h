// The same scaling device, wrongly saying it needs no guard: the probe's
// check must see it trap a Pascal host.
#ifndef FICTIF_TESTS_UNGUARDED_SCALING_DEVICE_H
#define FICTIF_TESTS_UNGUARDED_SCALING_DEVICE_H

#include "scaling_code.h"

struct Device : ScalingCode {
    static constexpr char file_name[] = "unguarded_scaling";
    static constexpr char title[] = "Appareil \xE0 \xE9" "chelle sans garde";
    // Its code meets every double the host writes, NaNs included: what the
    // guard is for.
    static constexpr bool checks_answers = false;
    static constexpr char detail[] = "Ses calculs ne sont pas gard\xE9s";
    static constexpr bool needs_floating_point_guard = false;
};

#endif
