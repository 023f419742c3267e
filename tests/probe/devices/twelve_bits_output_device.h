// An analog output behind a 12-bit converter over 0 to 10 V (storing_output.h).
#ifndef FICTIF_TESTS_TWELVE_BITS_OUTPUT_DEVICE_H
#define FICTIF_TESTS_TWELVE_BITS_OUTPUT_DEVICE_H

#include "storing_output.h"

struct Device : StoringOutput<twelve_bits_of> {
    static constexpr char file_name[] = "twelve_bits_output";
    static constexpr char title[] = "Sortie 12 bits";
    static constexpr char detail[] = "Convertisseur de 12 bits sur 0-10 V";
};

#endif
