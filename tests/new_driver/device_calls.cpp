// Calls every operation of a generated device file as the kit would, built
// with the counts it was generated with (ANALOG_INPUTS, ANALOG_OUTPUTS,
// BINARY_INPUTS, RELAYS) and its name (FILE_NAME), and checks the stand-in:
// names, signatures, inputs reading 0, outputs read back per channel.
#include "device.h"  // first: the device file includes what it uses

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using fictif::kit::Answer;

int failures = 0;

void expect(bool holds, const std::string& what)
{
    if (holds) return;
    std::printf("FAIL: %s\n", what.c_str());
    ++failures;
}

template <class Table>
void expect_names(const Table& table, int count, const std::string& label)
{
    expect(table.count() == static_cast<std::size_t>(count),
           label + ": " + std::to_string(table.count()) + " names, not " + std::to_string(count));
    for (std::size_t channel = 0; channel < table.count(); ++channel) {
        const std::string expected = label + " " + std::to_string(channel);
        expect(table[channel] == expected, "name of " + expected + " is '" + table[channel] + "'");
    }
}

// A kind's operations are all there, with the signatures driver_kit.h
// gives, when it has channels, and none of them when it has none.
template <class D>
void check_analog_inputs(int count)
{
    constexpr bool present = requires { D::ea(0); } || requires { D::ead(0); };
    expect(present == (count > 0), "analog input operations present: " + std::to_string(present));
    if constexpr (present) {
        static_assert(std::is_same_v<decltype(&D::ea), Answer<int> (*)(int)>);
        static_assert(std::is_same_v<decltype(&D::ead), Answer<double> (*)(int)>);
        for (int channel = 0; channel < count; ++channel) {
            expect(D::ea(channel) == 0, "ea(" + std::to_string(channel) + ") reads 0");
            expect(D::ead(channel) == 0.0, "ead(" + std::to_string(channel) + ") reads 0");
        }
    }
}

template <class D>
void check_analog_outputs(int count)
{
    constexpr bool present = requires { D::sa(0, 0); } || requires { D::sad(0, 0.0); } ||
                             requires { D::rsa(0); } || requires { D::rsad(0); };
    expect(present == (count > 0), "analog output operations present: " + std::to_string(present));
    if constexpr (present) {
        static_assert(std::is_same_v<decltype(&D::sa), Answer<int> (*)(int, int)>);
        static_assert(std::is_same_v<decltype(&D::sad), Answer<double> (*)(int, double)>);
        static_assert(std::is_same_v<decltype(&D::rsa), Answer<int> (*)(int)>);
        static_assert(std::is_same_v<decltype(&D::rsad), Answer<double> (*)(int)>);
        // Every channel first, then every read back: each channel keeps its
        // own value, and the int and double writes their own memories.
        for (int channel = 0; channel < count; ++channel) {
            expect(D::sa(channel, 1000 + channel) == 1000 + channel, "sa returns the value stored");
            expect(D::sad(channel, -0.5 - channel) == -0.5 - channel, "sad returns the value stored");
        }
        for (int channel = 0; channel < count; ++channel) {
            expect(D::rsa(channel) == 1000 + channel, "rsa(" + std::to_string(channel) + ") reads back sa");
            expect(D::rsad(channel) == -0.5 - channel, "rsad(" + std::to_string(channel) + ") reads back sad");
        }
    }
}

template <class D>
void check_binary_inputs(int count)
{
    constexpr bool present = requires { D::eb(0); };
    expect(present == (count > 0), "binary input operations present: " + std::to_string(present));
    if constexpr (present) {
        static_assert(std::is_same_v<decltype(&D::eb), Answer<int> (*)(int)>);
        for (int channel = 0; channel < count; ++channel)
            expect(D::eb(channel) == 0, "eb(" + std::to_string(channel) + ") reads 0");
    }
}

template <class D>
void check_relays(int count)
{
    constexpr bool present = requires { D::sb(0, 0); } || requires { D::rsb(0); };
    expect(present == (count > 0), "relay operations present: " + std::to_string(present));
    if constexpr (present) {
        static_assert(std::is_same_v<decltype(&D::sb), Answer<int> (*)(int, int)>);
        static_assert(std::is_same_v<decltype(&D::rsb), Answer<int> (*)(int)>);
        // Any value but 0 switches a relay on; the write returns what it was given.
        const int values[] = {5, 0, -7, 1};
        const auto value_of = [&](int channel) { return values[channel % 4]; };
        for (int channel = 0; channel < count; ++channel)
            expect(D::sb(channel, value_of(channel)) == value_of(channel), "sb returns the value given");
        for (int channel = 0; channel < count; ++channel)
            expect(D::rsb(channel) == (value_of(channel) != 0 ? 1 : 0),
                   "rsb(" + std::to_string(channel) + ") after sb(" + std::to_string(value_of(channel)) + ")");
    }
}

}  // namespace

int main()
{
    expect(std::strcmp(Device::file_name, FILE_NAME) == 0, std::string("file_name is ") + Device::file_name);
    expect_names(Device::analog_input_names, ANALOG_INPUTS, "analog input");
    expect_names(Device::analog_output_names, ANALOG_OUTPUTS, "analog output");
    expect_names(Device::binary_input_names, BINARY_INPUTS, "binary input");
    expect_names(Device::relay_names, RELAYS, "relay");
    check_analog_inputs<Device>(ANALOG_INPUTS);
    check_analog_outputs<Device>(ANALOG_OUTPUTS);
    check_binary_inputs<Device>(BINARY_INPUTS);
    check_relays<Device>(RELAYS);
    return failures == 0 ? 0 : 1;
}
