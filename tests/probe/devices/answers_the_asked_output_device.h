// A faulty analog output: behind a 12-bit converter, its write answers the
// value asked rather than the one it stored (storing_output.h).
#ifndef FICTIF_TESTS_ANSWERS_THE_ASKED_OUTPUT_DEVICE_H
#define FICTIF_TESTS_ANSWERS_THE_ASKED_OUTPUT_DEVICE_H

#include "storing_output.h"

struct Device : StoringOutput<twelve_bits_of, true> {
    static constexpr char file_name[] = "answers_the_asked_output";
    static constexpr char title[] = "Sortie qui r\xE9pond ce qu'on lui demande";
    static constexpr char detail[] = "Convertisseur de 12 bits sur 0-10 V";
};

#endif
