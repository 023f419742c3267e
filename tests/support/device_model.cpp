// The Appareil fictif's expected answers, from its description.
#include "device_model.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fictif::test {

// Models the device as a table of operations, from which tests take the answers they expect. The
// function of finds the row of a stem, first mapping a floating or text export name to the stem it
// serves; reading runs that row's answer on a copy of the outputs. A write is made by calling the
// row's answer directly, which changes the snapshot passed in. The model keeps no state between
// calls, so a caller must carry one snapshot from write to write.
bool OutputSnapshot::operator==(const OutputSnapshot& other) const
{
    // Members are compared one by one because a memcmp of the whole struct would also take in any
    // padding after analog_int. With ==, 0.0 would equal -0.0 and a NaN would differ from itself.
    return analog_int == other.analog_int &&
           std::memcmp(&analog_double, &other.analog_double, sizeof analog_double) == 0 &&
           std::memcmp(relays, other.relays, sizeof relays) == 0;
}

namespace model {
namespace {

// Names, Windows-1252: \xE9 is "é", \xB0 is "°". Channel k has the k-th name.
const char* const analog_input_int_names[] = {"entr\xE9" "e fictive 0", "EA fictive 1 (volts)",
                                              "temp\xE9" "rature fictive \xB0" "C"};
// The literals are split after the escapes because a hex escape takes in every hex digit that
// follows, and both e and C are hex digits. Names 0 and 2 differ from those of the int list, if
// only by a space in the latter.
const char* const analog_input_double_names[] = {"entr\xE9" "e analogique fictive 0", "EA fictive 1 (volts)",
                                                 "temp\xE9" "rature fictive\xB0" "C"};
const char* const analog_output_int_names[] = {"sortie analogique fictive"};
const char* const analog_output_double_names[] = {"SA 0 fictive (volts)"};
const char* const binary_input_names[] = {"EB fictive 0", "EB fictive 1"};
const char* const relay_names[relay_count] = {"Relais fictif 0", "Relais fictif 1", "Relais fictif 2",
                                              "Relais fictif 3"};

template <std::size_t N>
const char* named(const char* const (&names)[N], int channel)
{
    // N comes from the array, so the length of a list sets its valid channels. Others get an empty
    // text, not null: binary input 2 gives "".
    return channel >= 0 && channel < static_cast<int>(N) ? names[channel] : "";
}

bool is_relay(int channel) { return channel >= 0 && channel < relay_count; }

// 3 x channel in 32-bit two's complement: negative channels read too, and
// the product wraps.
double three_times(int channel)
{
    // The product is taken unsigned because signed overflow is undefined.
    const std::uint32_t product = static_cast<std::uint32_t>(channel) * 3u;
    // Channel -1 gives 4294967293, which becomes -3. Channel -1000000000 wraps to 1294967296,
    // below the sign bit, and stays positive.
    return product >= 0x80000000u ? static_cast<double>(product) - 4294967296.0 : static_cast<double>(product);
}

// Each lambda must return double to convert to the pointer type of answer, hence double{int_error}
// where the other branch is an int. The analog inputs have no lower limit: ea answers -3 for
// channel -1.
const Operation operations[] = {
    {"ea", [](int c, double, OutputSnapshot&) { return c <= 2 ? three_times(c) : int_error; }, nullptr, false},
    {"ead", [](int c, double, OutputSnapshot&) { return c <= 2 ? c * 3.33 : double_error; }, nullptr, false},
    {"eb", [](int c, double, OutputSnapshot&) { return c == 0 || c == 1 ? c : double{int_error}; }, nullptr, false},
    {"sa",
     [](int c, double v, OutputSnapshot& o) {
         if (c != 0) return double{int_error};
         // The stored value is truncated while the answer is v itself. v must fit an int, as the
         // cast is undefined otherwise.
         o.analog_int = static_cast<int>(v);
         return v;
     },
     nullptr, true},
    {"sad",
     [](int c, double v, OutputSnapshot& o) {
         if (c != 0) return double_error;
         o.analog_double = v;
         return v;
     },
     nullptr, true},
    {"sb",
     [](int c, double v, OutputSnapshot& o) {
         // Any nonzero value stores 1, so after a write of 5 the answer is 5 but rsb reads 1.
         // Channels outside 0 to 3 change nothing.
         if (is_relay(c)) o.relays[c] = v != 0;
         return v;  // every channel returns the value passed
     },
     nullptr, true},
    {"rsa", [](int c, double, OutputSnapshot& o) { return c == 0 ? o.analog_int : double{int_error}; }, nullptr, false},
    {"rsad", [](int c, double, OutputSnapshot& o) { return c == 0 ? o.analog_double : double_error; }, nullptr, false},
    {"rsb", [](int c, double, OutputSnapshot& o) { return is_relay(c) ? o.relays[c] : double{int_error}; }, nullptr,
     false},
    {"nea", nullptr, [](int c) { return named(analog_input_int_names, c); }, false},
    {"nead", nullptr, [](int c) { return named(analog_input_double_names, c); }, false},
    {"nsa", nullptr, [](int c) { return named(analog_output_int_names, c); }, false},
    {"nsad", nullptr, [](int c) { return named(analog_output_double_names, c); }, false},
    {"neb", nullptr, [](int c) { return named(binary_input_names, c); }, false},
    {"nsb", nullptr, [](int c) { return named(relay_names, c); }, false},
    {"titre", nullptr, [](int) { return "Appareil fictif"; }, false},
    {"detail", nullptr, [](int) { return "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012"; },
     false},
};

// The floating and text exports, by the stem they serve.
struct Flavoured {
    const char* name;
    const char* stem;
};
const Flavoured flavoured[] = {
    {"eadouble", "ead"},   {"eadstr", "ead"},   {"ebdouble", "eb"},     {"ebstr", "eb"},
    {"sadouble", "sad"},   {"sadstr", "sad"},   {"sbdouble", "sb"},     {"sbstr", "sb"},
    {"neadouble", "nead"}, {"neadstr", "nead"}, {"nsadouble", "nsad"},  {"nsadstr", "nsad"},
    {"nebdouble", "neb"},  {"nebstr", "neb"},   {"nsbdouble", "nsb"},   {"nsbstr", "nsb"},
};

}  // namespace

const Operation& of(std::string_view stem)
{
    for (const Flavoured& f : flavoured) {
        // The loop runs on after a match, which is harmless as long as no stem in this table is
        // also a name in it.
        if (stem == f.name) stem = f.stem;
    }
    for (const Operation& op : operations) {
        if (stem == op.stem) return op;
    }
    // A string_view need not end in a null character, which %s requires, so it is copied into a
    // string first.
    std::fprintf(stderr, "the device model knows no operation \"%s\"\n", std::string(stem).c_str());
    std::abort();
}

double reading(std::string_view stem, int channel, const OutputSnapshot& outputs)
{
    const Operation& op = of(stem);
    // Name operations have a null answer, and a write's effect would be lost with the copy below,
    // so both are refused.
    if (!op.answer || op.writes) {
        std::fprintf(stderr, "\"%s\" is not a reading\n", std::string(stem).c_str());
        std::abort();
    }
    OutputSnapshot copy = outputs;
    return op.answer(channel, 0.0, copy);
}

}  // namespace model
}  // namespace fictif::test
