// The register arithmetic of the Modbus driver, from tables: registers as
// a module's manual would show them (hexadecimal, first register first)
// and the values they mean.
#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

#include "register_codec.h"

namespace {

using modbus_device::Registers;
using modbus_device::Scaling;
using modbus_device::ValueType;
using modbus_device::WordOrder;
constexpr auto big = WordOrder::big;
constexpr auto little = WordOrder::little;

struct Decoding {
    Registers registers;
    ValueType type;
    WordOrder order;
    double raw;
};

// Each type at its edges, each 32-bit type in both word orders: 0x4048F5C3
// is the float 3.14 (3.1400001049041748), 0x0001E240 is 123456.
constexpr Decoding kDecodings[] = {
    {{0x0000, 0}, ValueType::int16, big, 0},
    {{0x7FFF, 0}, ValueType::int16, big, 32767},
    {{0x8000, 0}, ValueType::int16, big, -32768},
    {{0xFFFF, 0}, ValueType::int16, big, -1},
    {{0xFFFF, 0}, ValueType::uint16, big, 65535},
    {{0x8000, 0}, ValueType::uint16, big, 32768},
    // A 16-bit value reads its register alone, whatever the word order.
    {{0x1234, 0xABCD}, ValueType::uint16, little, 0x1234},
    {{0x0001, 0xE240}, ValueType::int32, big, 123456},
    {{0xE240, 0x0001}, ValueType::int32, little, 123456},
    {{0xFFFE, 0x1DC0}, ValueType::int32, big, -123456},
    {{0x1DC0, 0xFFFE}, ValueType::int32, little, -123456},
    {{0x8000, 0x0000}, ValueType::int32, big, -2147483648.0},
    {{0x7FFF, 0xFFFF}, ValueType::int32, big, 2147483647.0},
    {{0xFFFF, 0xFFFF}, ValueType::uint32, big, 4294967295.0},
    {{0x8000, 0x0001}, ValueType::uint32, big, 2147483649.0},
    {{0x0001, 0x8000}, ValueType::uint32, little, 2147483649.0},
    {{0x4048, 0xF5C3}, ValueType::float32, big, 3.1400001049041748},
    {{0xF5C3, 0x4048}, ValueType::float32, little, 3.1400001049041748},
    {{0xC2F6, 0xE979}, ValueType::float32, big, -123.45600128173828},
    {{0x0000, 0x0001}, ValueType::float32, big, 1.401298464324817e-45},  // the smallest subnormal
    {{0x7F80, 0x0000}, ValueType::float32, big, std::numeric_limits<double>::infinity()},
};

TEST(RegisterCodec, DecodesEachTypeAndWordOrder)
{
    for (const Decoding& c : kDecodings) {
        SCOPED_TRACE(testing::Message() << std::hex << c.registers[0] << " " << c.registers[1] << " as "
                                        << modbus_device::name_of(c.type) << (c.order == big ? " big" : " little"));
        EXPECT_EQ(modbus_device::decode(c.registers, c.type, c.order), c.raw);
        // And back: every raw value a register holds is written as those registers.
        const auto encoded = modbus_device::encode(c.raw, c.type, c.order);
        ASSERT_TRUE(encoded.has_value());
        EXPECT_EQ((*encoded)[0], c.registers[0]);
        if (modbus_device::register_count(c.type) == 2) {
            EXPECT_EQ((*encoded)[1], c.registers[1]);
        }
    }
}

TEST(RegisterCodec, FloatNanReadsAsNan)
{
    EXPECT_TRUE(std::isnan(modbus_device::decode({0x7FC0, 0x0000}, ValueType::float32, big)));
    EXPECT_TRUE(std::isnan(modbus_device::decode({0x0000, 0x7FC0}, ValueType::float32, little)));
}

// Raw values a type cannot hold are refused, not wrapped.
TEST(RegisterCodec, RefusesRawValuesOutsideTheType)
{
    const struct {
        double raw;
        ValueType type;
    } refused[] = {
        {32768, ValueType::int16},        {-32769, ValueType::int16},       {65536, ValueType::uint16},
        {-1, ValueType::uint16},          {2147483648.0, ValueType::int32}, {4294967296.0, ValueType::uint32},
        {-1, ValueType::uint32},          {1.5, ValueType::int16},          {std::nan(""), ValueType::uint16},
        {1e39, ValueType::float32},       {-1e39, ValueType::float32},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(testing::Message() << c.raw << " as " << modbus_device::name_of(c.type));
        EXPECT_FALSE(modbus_device::encode(c.raw, c.type, big).has_value());
    }
}

struct Scaled {
    double value;  // the host's
    Scaling scaling;
    ValueType type;
    std::optional<double> raw;  // what is written; nothing: refused
};

// A write: (value - offset) / scale, rounded to the nearest for an integer
// type, halves away from zero.
const Scaled kWrites[] = {
    {12.34, {0.01, 0}, ValueType::int16, 1234},
    {-12.346, {0.01, 0}, ValueType::int16, -1235},
    {2.5, {1, 0}, ValueType::int16, 3},
    {-2.5, {1, 0}, ValueType::int16, -3},
    {20.0, {0.1, -40}, ValueType::uint16, 600},  // a 4-20 mA style offset
    {-40.0, {0.1, -40}, ValueType::uint16, 0},
    {-40.1, {0.1, -40}, ValueType::uint16, std::nullopt},
    {327.67, {0.01, 0}, ValueType::int16, 32767},
    {327.68, {0.01, 0}, ValueType::int16, std::nullopt},
    {1.0, {0.5, 0}, ValueType::float32, 2.0},
    {0.1, {1, 0}, ValueType::float32, static_cast<double>(0.1f)},  // float32 is not rounded to an integer
    {std::nan(""), {1, 0}, ValueType::int16, std::nullopt},
    {std::nan(""), {1, 0}, ValueType::float32, std::nullopt},
    {std::numeric_limits<double>::infinity(), {1, 0}, ValueType::float32, std::nullopt},
    {5e9, {1, 0}, ValueType::uint32, std::nullopt},
    {4e9, {1, 0}, ValueType::uint32, 4e9},
};

TEST(RegisterCodec, ScalesWritesToRawValues)
{
    for (const Scaled& c : kWrites) {
        SCOPED_TRACE(testing::Message() << c.value << " scale " << c.scaling.scale << " offset " << c.scaling.offset
                                        << " as " << modbus_device::name_of(c.type));
        const auto raw = modbus_device::raw_of(c.value, c.scaling, c.type);
        ASSERT_EQ(raw.has_value(), c.raw.has_value());
        if (raw) {
            EXPECT_EQ(*raw, *c.raw);
        }
    }
}

TEST(RegisterCodec, ScalesReadings)
{
    EXPECT_EQ(modbus_device::scaled(1234, {0.01, 0}), 1234 * 0.01);
    EXPECT_EQ(modbus_device::scaled(600, {0.1, -40}), 600 * 0.1 - 40);
    EXPECT_EQ(modbus_device::scaled(-5, {-2, 1}), 11);
}

// The int flavours: the nearest int, nothing outside the int range.
TEST(RegisterCodec, GivesIntsOfRawValues)
{
    const struct {
        double raw;
        std::optional<int> value;
    } cases[] = {
        {3.1400001049041748, 3}, {2.5, 3}, {-2.5, -3}, {-0.4, 0}, {2147483647.0, 2147483647},
        {-2147483648.0, -2147483647 - 1}, {2147483648.0, std::nullopt}, {4294967295.0, std::nullopt},
        {std::nan(""), std::nullopt}, {std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(modbus_device::int_of(c.raw), c.value);
    }
}

}  // namespace
