// The kinds of channel the probe knows, with the name operations whose texts
// say how many channels from 0 a driver has of each, and the operations the
// panel shows beside the names.
#ifndef FICTIF_PROBE_CHANNEL_KINDS_H
#define FICTIF_PROBE_CHANNEL_KINDS_H

#include <string>
#include <vector>

namespace fictif::probe {

enum class Channels { AnalogInputs, AnalogOutputs, BinaryInputs, Relays };

struct ChannelKind {
    Channels kind;
    const char* title;
    const char* key;  // for JSON
    std::vector<std::string> name_stems;
    std::vector<std::string> value_stems;  // readings or read-backs
};

inline const std::vector<ChannelKind> channel_kinds = {
    {Channels::AnalogInputs, "Analog inputs", "analog_inputs", {"nea", "nead"}, {"ea", "ead", "eadouble", "eadstr"}},
    {Channels::AnalogOutputs, "Analog output (read back)", "analog_outputs", {"nsa", "nsad"}, {"rsa", "rsad"}},
    {Channels::BinaryInputs, "Binary inputs", "binary_inputs", {"neb"}, {"eb", "ebdouble", "ebstr"}},
    {Channels::Relays, "Relays (read back)", "relays", {"nsb"}, {"rsb"}},
};

}  // namespace fictif::probe

#endif
