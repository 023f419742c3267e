// Register values decoded and encoded by type and word order, and scaled to the host's value.
#include "register_codec.h"

#include <bit>
#include <cmath>
#include <limits>

namespace modbus_device {
namespace {

struct TypeName {
    std::string_view name;
    ValueType type;
};
// name_of searches this table in order, so a type without a row here is named "?".
constexpr TypeName kTypeNames[] = {
    {"int16", ValueType::int16},   {"uint16", ValueType::uint16},   {"int32", ValueType::int32},
    {"uint32", ValueType::uint32}, {"float32", ValueType::float32},
};

// The range of an integer type's raw values.
struct Range {
    double low, high;
};
// Each bound is an exact double, so comparing a raw value with it involves no rounding. float32
// leaves the switch for the last return, though encode and raw_of both deal with that type before
// they come here.
constexpr Range range_of(ValueType type)
{
    switch (type) {
    case ValueType::int16: return {-32768.0, 32767.0};
    case ValueType::uint16: return {0.0, 65535.0};
    case ValueType::int32: return {-2147483648.0, 2147483647.0};
    case ValueType::uint32: return {0.0, 4294967295.0};
    case ValueType::float32: break;
    }
    return {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
}

// The 32 bits a value of two registers holds.
std::uint32_t bits_of(const Registers& r, WordOrder order)
{
    // With registers {1, 2}, big gives 1 x 65536 + 2 = 65538 and little gives 2 x 65536 + 1 =
    // 131073.
    const std::uint32_t high = order == WordOrder::big ? r[0] : r[1];
    const std::uint32_t low = order == WordOrder::big ? r[1] : r[0];
    return high << 16 | low;
}

// The inverse of bits_of: the same order must be given to both for a value to survive the round
// trip.
Registers registers_of(std::uint32_t bits, WordOrder order)
{
    const auto high = static_cast<std::uint16_t>(bits >> 16);
    const auto low = static_cast<std::uint16_t>(bits & 0xFFFFu);
    return order == WordOrder::big ? Registers{high, low} : Registers{low, high};
}

}  // namespace

std::string_view name_of(ValueType type)
{
    for (const TypeName& t : kTypeNames)
        if (t.type == type) return t.name;
    return "?";
}

double decode(const Registers& registers, ValueType type, WordOrder order)
{
    switch (type) {
    // The cast brings back the sign: a register of 0xFFFF reads as -1, not 65535. The second
    // register is ignored.
    case ValueType::int16: return static_cast<std::int16_t>(registers[0]);
    case ValueType::uint16: return registers[0];
    case ValueType::int32: return static_cast<std::int32_t>(bits_of(registers, order));
    case ValueType::uint32: return bits_of(registers, order);
    case ValueType::float32: return std::bit_cast<float>(bits_of(registers, order));
    }
    return 0.0;
}

std::optional<Registers> encode(double raw, ValueType type, WordOrder order)
{
    if (type == ValueType::float32) {
        // NaN and the infinities pass as themselves; a finite number beyond
        // float's range has no float32.
        if (std::isfinite(raw) && std::fabs(raw) > std::numeric_limits<float>::max()) return std::nullopt;
        return registers_of(std::bit_cast<std::uint32_t>(static_cast<float>(raw)), order);
    }
    const Range range = range_of(type);
    // The range test is negated so that NaN, which fails both comparisons, is refused too. A
    // fraction such as 2.5 is refused rather than rounded; raw_of does the rounding beforehand.
    if (!(raw >= range.low && raw <= range.high) || raw != std::trunc(raw)) return std::nullopt;
    switch (type) {
    // Goes through the signed type because converting a negative double straight to an unsigned
    // one is undefined: -1.0 becomes -1, then 0xFFFF.
    case ValueType::int16: return Registers{static_cast<std::uint16_t>(static_cast<std::int16_t>(raw)), 0};
    case ValueType::uint16: return Registers{static_cast<std::uint16_t>(raw), 0};
    case ValueType::int32: return registers_of(static_cast<std::uint32_t>(static_cast<std::int32_t>(raw)), order);
    // Only uint32 gets here, as float32 has returned above.
    default: return registers_of(static_cast<std::uint32_t>(raw), order);
    }
}

double scaled(double raw, const Scaling& scaling)
{
    // Raw values outside the two points are extrapolated, not clamped: with 0..27648 for 0..10,
    // 13824 gives 5 and 30000 about 10.85.
    if (scaling.two_points)
        return scaling.low + (raw - scaling.raw_low) * (scaling.high - scaling.low) / (scaling.raw_high - scaling.raw_low);
    return raw * scaling.scale + scaling.offset;
}

std::optional<double> raw_of(double value, const Scaling& scaling, ValueType type)
{
    // The inverse of scaled. A zero divisor gives an infinity or NaN, which the checks below turn
    // into nothing.
    const double raw = scaling.two_points ? scaling.raw_low + (value - scaling.low) * (scaling.raw_high - scaling.raw_low) /
                                                                  (scaling.high - scaling.low)
                                          : (value - scaling.offset) / scaling.scale;
    if (type == ValueType::float32) {
        // A host's NaN or infinity is no setting to write.
        if (!std::isfinite(raw) || std::fabs(raw) > std::numeric_limits<float>::max()) return std::nullopt;
        // Narrowed here so that the caller gets the number the registers can really hold, which
        // encode then stores without further loss.
        return static_cast<float>(raw);
    }
    const Range range = range_of(type);
    // Rounded before the range test: for uint16, 65535.4 is accepted as 65535, while 65535.5
    // becomes 65536 and is refused.
    const double rounded = std::round(raw);
    if (!(rounded >= range.low && rounded <= range.high)) return std::nullopt;
    return rounded;
}

std::optional<int> int_of(double raw)
{
    const double rounded = std::round(raw);
    // Must come before the cast, which is undefined for NaN or a value beyond int: a uint32 raw of
    // 3000000000 gives nothing.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    return static_cast<int>(rounded);
}

}  // namespace modbus_device
