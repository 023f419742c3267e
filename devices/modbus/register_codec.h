// The values of Modbus registers: how one or two 16-bit registers read as
// a number of a given type and word order, how a number is written back
// into them, and the scaling between the raw number and the host's value.
// Pure arithmetic, with no I/O, so that every case is tested from a table.
#ifndef FICTIF_DEVICES_MODBUS_REGISTER_CODEC_H
#define FICTIF_DEVICES_MODBUS_REGISTER_CODEC_H

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace modbus_device {

enum class ValueType : unsigned char { int16, uint16, int32, uint32, float32 };
// Which of a 32-bit value's two registers holds its high word: big, the
// first (the lower address); little, the second. Within a register the
// protocol always sends the high byte first.
enum class WordOrder : unsigned char { big, little };

// A type's name, as a settings file gives it ("int16").
std::string_view name_of(ValueType type);

// How many registers a value of the type takes: 1 or 2.
constexpr int register_count(ValueType type)
{
    return type == ValueType::int16 || type == ValueType::uint16 ? 1 : 2;
}

using Registers = std::array<std::uint16_t, 2>;

// The raw value the registers hold (the first register_count(type) of
// them), exactly: every 32-bit integer is a double.
double decode(const Registers& registers, ValueType type, WordOrder order);

// The registers that hold `raw`, or nothing if the type cannot hold it: an
// integer type takes only an integer in its range, float32 any number
// within its range (rounded to the nearest float), NaN included.
std::optional<Registers> encode(double raw, ValueType type, WordOrder order);

// The host's value of a raw value: raw x scale + offset; or, given two
// points (a module's raw 0..27648 for 0..10 V), the line through them,
// computed so that each end gives its value exactly:
// low + (raw - raw_low) x (high - low) / (raw_high - raw_low).
struct Scaling {
    double scale = 1.0;
    double offset = 0.0;
    bool two_points = false;
    double raw_low = 0.0, raw_high = 1.0, low = 0.0, high = 1.0;
};
double scaled(double raw, const Scaling& scaling);

// The raw value a host's value is written as: (value - offset) / scale,
// rounded to the nearest integer (halves away from zero) for an integer
// type; nothing if the result is outside the type's range, or not a number
// for an integer type.
std::optional<double> raw_of(double value, const Scaling& scaling, ValueType type);

// A raw value as the int flavours give it: an integer type's value, a
// float32 rounded to the nearest integer (halves away from zero); nothing
// if it is outside the int range or not a number.
std::optional<int> int_of(double raw);

}  // namespace modbus_device

#endif
