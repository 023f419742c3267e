// What the Appareil fictif answers, written from its description alone: the
// reading of every operation, the name of every channel and what a write
// leaves in the output memory. The tests and the benchmark's peers take
// their expected values from here, never from the library's code.
#ifndef FICTIF_TESTS_DEVICE_MODEL_H
#define FICTIF_TESTS_DEVICE_MODEL_H

#include <string_view>

namespace fictif::test {

namespace model {
inline constexpr int relay_count = 4;
inline constexpr int int_error = 777;
inline constexpr double double_error = -777.0;
inline constexpr const char* double_error_text = "-777.000000";  // the text flavour's -777.0
}  // namespace model

// Everything the output memory holds.
struct OutputSnapshot {
    int analog_int = 0;
    double analog_double = 0.0;
    int relays[model::relay_count] = {};
    // Doubles compare bit for bit: -0.0 and NaN payloads must survive.
    bool operator==(const OutputSnapshot& other) const;
};

namespace model {

// One operation of the device. `answer` gives the number an operation
// answers (an int result as a double, which holds every int), for a write
// of `value` to `channel` also changing `outputs` as the device does; reads
// ignore `value`. `name` gives a name operation's text. An operation has
// one of the two.
struct Operation {
    const char* stem;
    double (*answer)(int channel, double value, OutputSnapshot& outputs);
    const char* (*name)(int channel);
    bool writes;
};

// The operation of a stem ("sad"), or of the stem and flavour suffix of a
// floating or text export ("sadouble", "sadstr"). Any other stem aborts the
// program with its name: a test must not pass over an operation it does not
// know.
const Operation& of(std::string_view stem);

// The answer of `stem` on a copy of `outputs`, for reads in one line.
double reading(std::string_view stem, int channel, const OutputSnapshot& outputs = {});

}  // namespace model
}  // namespace fictif::test

#endif
