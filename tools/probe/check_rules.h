// What fictif-probe check expects of a driver's channel operations, as
// tables: one row per operation, run by one loop per table. Adding an
// operation to the check is adding a row.
#ifndef FICTIF_PROBE_CHECK_RULES_H
#define FICTIF_PROBE_CHECK_RULES_H

#include <climits>
#include <string>
#include <vector>

namespace fictif::probe::rules {

// A kind of channel, and the name operations whose texts say how many
// channels from 0 the driver has of it.
enum class Channels { AnalogInputs, AnalogOutputs, BinaryInputs, Relays };

struct ChannelKind {
    Channels kind;
    std::vector<std::string> name_stems;
};
const std::vector<ChannelKind>& channel_kinds();

// An input reading, on every named channel of its kind: the stem must not
// give the error value (or, `zero_or_one`, must give 0 or 1), and each of
// `flavours` must give the same reading in its own form.
struct Reading {
    Channels kind;
    std::string stem;
    bool zero_or_one;
    std::vector<std::string> flavours;
};
const std::vector<Reading>& readings();

// A write on every named channel of its kind, and what it returns and the
// read-back then gives. Numbers travel in the form of the stem's flavour
// ("2.5" for a text flavour); `after` names the write in the message.
struct Write {
    Channels kind;
    std::string stem;
    double value, returns;
    std::string read_back;
    double reads;
    std::string after;  // "" for the write's own name
};
const std::vector<Write>& writes();

// The error value of an operation for channels it does not serve: the
// first named channel past the last one (kind), then `others`.
struct ErrorValue {
    Channels kind;
    std::string stem;
    std::vector<int> others;
    double value;  // second argument of a write, 0 for none
};
const std::vector<ErrorValue>& error_values();

}  // namespace fictif::probe::rules

#endif
