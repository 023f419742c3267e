/*
 * Supplies the tables that the channel checks loop over. Each function builds its table on the
 * first call and hands out the same constant one from then on, so references into it stay valid
 * while the check runs. Stems carry no prefix; the check puts std or c in front.
 */
#include "check_rules.h"

namespace fictif::probe::rules {

const std::vector<ChannelKind>& channel_kinds()
{
    static const std::vector<ChannelKind> table = {
        {Channels::AnalogInputs, {"nea", "nead"}},
        {Channels::AnalogOutputs, {"nsa", "nsad"}},
        {Channels::BinaryInputs, {"neb"}},
        {Channels::Relays, {"nsb"}},
    };
    return table;
}

const std::vector<Reading>& readings()
{
    static const std::vector<Reading> table = {
        {Channels::AnalogInputs, "ea", false, {}},
        {Channels::AnalogInputs, "ead", false, {"eadouble", "eadstr"}},
        {Channels::BinaryInputs, "eb", true, {"ebdouble", "ebstr"}},
    };
    return table;
}

const std::vector<Write>& writes()
{
    // Rows run in order on the same channels, so sb first switches a relay to 1 and then back to
    // 0. The relay variants expect the fraction to be dropped: 1.5 returns 1 and reads 1, while
    // 0.5 returns 0 and reads 0.
    static const std::vector<Write> table = {
        {Channels::AnalogOutputs, "sa", 1234, 1234, "rsa", 1234, ""},
        {Channels::AnalogOutputs, "sad", 2.5, 2.5, "rsad", 2.5, ""},
        {Channels::AnalogOutputs, "sadouble", -1.25, -1.25, "rsad", -1.25, ""},
        {Channels::AnalogOutputs, "sadstr", 0.1, 0.1, "rsad", 0.1, ""},
        {Channels::Relays, "sb", 5, 5, "rsb", 1, "sb(%c, 5)"},
        {Channels::Relays, "sb", 0, 0, "rsb", 0, "sb(%c, 0)"},
        {Channels::Relays, "sbdouble", 1.5, 1, "rsb", 1, ""},
        {Channels::Relays, "sbstr", 0.5, 0, "rsb", 0, ""},
    };
    return table;
}

const std::vector<ErrorValue>& error_values()
{
    // The first channel past the end is tried for each row without being listed. Writes pass 1 as
    // their value.
    static const std::vector<ErrorValue> table = {
        {Channels::AnalogInputs, "ea", {INT_MAX}, 0},
        {Channels::AnalogInputs, "ead", {INT_MAX}, 0},
        {Channels::AnalogInputs, "eadouble", {INT_MAX}, 0},
        {Channels::AnalogInputs, "eadstr", {INT_MAX}, 0},
        {Channels::BinaryInputs, "eb", {-1, INT_MAX}, 0},
        {Channels::BinaryInputs, "ebdouble", {-1, INT_MAX}, 0},
        {Channels::BinaryInputs, "ebstr", {-1, INT_MAX}, 0},
        {Channels::AnalogOutputs, "rsa", {-1}, 0},
        {Channels::AnalogOutputs, "rsad", {-1}, 0},
        {Channels::AnalogOutputs, "sa", {-1}, 1},
        {Channels::AnalogOutputs, "sad", {-1}, 1},
        {Channels::AnalogOutputs, "sadouble", {-1}, 1},
        {Channels::AnalogOutputs, "sadstr", {-1}, 1},
        {Channels::Relays, "rsb", {-1}, 0},
    };
    return table;
}

}  // namespace fictif::probe::rules
