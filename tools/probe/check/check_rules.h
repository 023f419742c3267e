// What fictif-probe check expects of a driver's channel operations: tables
// run by one loop each, so that checking one more operation is one more
// row. Each row holds on every named channel of its kind, with numbers in
// the form of each operation's flavour ("2.5" for a text flavour).
#ifndef FICTIF_PROBE_CHECK_RULES_H
#define FICTIF_PROBE_CHECK_RULES_H

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/channel_kinds.h"
#include "driver/argument.h"

namespace fictif::probe::rules {

// `stem` does not give the error value (or, `zero_or_one`, gives 0 or 1),
// and each of `flavours` gives the same reading in its own form.
struct Reading { Channels kind; std::string stem; bool zero_or_one; std::vector<std::string> flavours; };
inline const std::vector<Reading> readings = {
    {Channels::AnalogInputs, "ea", false, {}},
    {Channels::AnalogInputs, "ead", false, {"eadouble", "eadstr"}},
    {Channels::BinaryInputs, "eb", true, {"ebdouble", "ebstr"}},
};

// An analog output's write of `value`, read back by `read_back`: it
// answers what the output stores (its converter's step of it, a float's
// nearest, or its range's end), which `read_back` then gives and which,
// written again, changes nothing. With --exact-outputs it stores `value`.
struct AnalogWrite { std::string stem; double value; std::string read_back; };
inline const std::vector<AnalogWrite> analog_writes = {
    {"sa", 1234, "rsa"}, {"sad", 2.5, "rsad"}, {"sadouble", 1.25, "rsad"}, {"sadstr", 0.1, "rsad"},
};

// A relay's write of `value` returns `returns`, and `read_back` then gives
// `reads`. A message shows the write's arguments when `shown_with_value`
// (the same write comes in several rows).
struct RelayWrite { std::string stem; double value, returns; std::string read_back; double reads; bool shown_with_value; };
inline const std::vector<RelayWrite> relay_writes = {
    {"sb", 5, 5, "rsb", 1, true},
    {"sb", 0, 0, "rsb", 0, true},
    {"sbdouble", 1.5, 1, "rsb", 1, false},
    {"sbstr", 0.5, 0, "rsb", 0, false},
};

// How many writes within --output-range measure an analog output's step:
// each asks the value checked plus half the range, a quarter, ... so that
// the smallest change of what it stores is its resolution there.
constexpr int kResolutionWrites = 30;

// Each of `stems` gives the error value on `channels`, a write given `value`.
constexpr int kFirstUnnamed = -2;  // the first channel past the named ones
struct ErrorValue { Channels kind; std::vector<std::string> stems; std::vector<int> channels; double value; };
inline const std::vector<ErrorValue> error_values = {
    {Channels::AnalogInputs, {"ea", "ead", "eadouble", "eadstr"}, {kFirstUnnamed, INT_MAX}, 0},
    {Channels::BinaryInputs, {"eb", "ebdouble", "ebstr"}, {kFirstUnnamed, -1, INT_MAX}, 0},
    {Channels::AnalogOutputs, {"rsa", "rsad", "sa", "sad", "sadouble", "sadstr"}, {kFirstUnnamed, -1}, 1},
    {Channels::Relays, {"rsb"}, {kFirstUnnamed, -1}, 0},
};

// Values that make careless code raise a floating-point exception: given to
// each argument of the floating flavour and to a native double argument,
// and as texts to each argument of the text flavour.
inline const std::vector<Argument> hostile_doubles = {
    {NAN, "nan"}, {std::bit_cast<double>(std::uint64_t{0x7FF4000000000001}), "signalling nan"}, {INFINITY, "inf"},
    {1e300, "1e300"}, {-1e300, "-1e300"}, {2147483648.0, "2147483648"}};
inline const std::vector<Argument> hostile_texts = {{0, "nan"}, {0, "1e400"}, {0, "-1e39"}, {0, "0x1p2000"}, {0, "1e-400"}};

}  // namespace fictif::probe::rules

#endif
