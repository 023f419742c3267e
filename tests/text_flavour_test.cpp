// The text flavour: every argument a number written as text, every value
// result the "%f" text of the result narrowed to float, in one shared buffer.
#include <clocale>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bits.h"
#include "device_fixture.h"
#include "fp_control.h"

namespace fictif::test {
namespace {

class TextFlavourTest : public NativeOpsTest {};

struct TextCase {
    const char* channel;
    const char* expected;
};

TEST_P(TextFlavourTest, AnalogInputReadings)
{
    static const TextCase cases[] = {
        {"1", "3.330000"}, {"2", "6.660000"}, {"3", "-777.000000"}, {"-1", "-3.330000"},
        {"abc", "0.000000"}, {"", "0.000000"}, {" 2", "6.660000"}, {"\t\n+1.9xyz", "3.330000"},
        {"1e10", "-7151120384.000000"},  // channel INT_MIN, narrowed to float
        {"nan", "-7151120384.000000"}, {"-inf", "-7151120384.000000"}, {"0x1", "3.330000"},
        {"2,9", "6.660000"}, {"--1", "0.000000"}, {"+-1", "0.000000"}, {"0x", "0.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_STREQ(text.ead(c.channel), c.expected);
    }
}

TEST_P(TextFlavourTest, BinaryInputs)
{
    EXPECT_STREQ(text.eb("0"), "0.000000");
    EXPECT_STREQ(text.eb("1"), "1.000000");
    EXPECT_STREQ(text.eb("1.99"), "1.000000");
    EXPECT_STREQ(text.eb("2"), "777.000000");
    EXPECT_STREQ(text.eb("-0.5"), "0.000000");
}

TEST_P(TextFlavourTest, AnalogWriteStoresTheValueAsParsedNotAsPrinted)
{
    EXPECT_STREQ(text.sad("0", "123456789"), "123456792.000000");
    EXPECT_EQ(std_ops.rsad(0), 123456789.0);
    EXPECT_STREQ(text.sad("0", "0.1"), "0.100000");
    EXPECT_EQ(std_ops.rsad(0), 0.1);
    EXPECT_STREQ(text.sad("0", "2,5"), "2.000000");  // parsing stops at the comma
    EXPECT_EQ(std_ops.rsad(0), 2.0);
    EXPECT_STREQ(text.sad("1", "5"), "-777.000000");
    EXPECT_EQ(std_ops.rsad(0), 2.0);
    EXPECT_STREQ(text.sad("0", "abc"), "0.000000");
    EXPECT_EQ(std_ops.rsad(0), 0.0);
    EXPECT_STREQ(text.sad("0", "1e400"), "inf");
    EXPECT_STREQ(text.sad("0", "-1e39"), "-inf");  // beyond float, within double
    EXPECT_EQ(std_ops.rsad(0), -1e39);
    EXPECT_STREQ(text.sad("0", "-nan"), "-nan");
    EXPECT_STREQ(text.sad("0", "0x1.8p1"), "3.000000");
    EXPECT_STREQ(text.sad("0", "1e-400"), "0.000000");
    EXPECT_STREQ(text.sad("0", "0.0078125"), "0.007812");  // exact tie: to even
}

// Where one way of reading a decimal hands over to the next: 19 digits and
// 20, a point that leaves an exact quotient or does not, a quotient at 2^31,
// powers of ten at either end of the digits' product, digits that end in an
// 'x' or an exponent. The stored double is the correctly rounded value, the
// one the compiler makes of the same literal.
TEST_P(TextFlavourTest, DecimalsAtTheSeamsOfTheReader)
{
    static const struct {
        const char* text;
        double stored;
    } cases[] = {
        {"2.5", 2.5}, {"0.5", 0.5}, {"1.25", 1.25}, {"0.0000000000000000005", 0.0000000000000000005},
        {"214748364.7", 214748364.7}, {"2147483.648", 2147483.648}, {"2147483647", 2147483647.0},
        {"2147483648", 2147483648.0}, {"9999999999999999999", 9999999999999999999.0},
        {"99999999999999999999", 99999999999999999999.0}, {"9007199254740993", 9007199254740993.0},
        {"1844674407370955.1615", 1844674407370955.1615}, {"0.1", 0.1}, {"3.33", 3.33},
        {"1234567890123456789e-27", 1234567890123456789e-27}, {"1234567890123456789e-28", 1234567890123456789e-28},
        {"9999999999999999999e55", 9999999999999999999e55}, {"9999999999999999999e56", 9999999999999999999e56},
        {"17976931348623157e292", 17976931348623157e292}, {"5e-324", 5e-324}, {"-3.4028234e38", -3.4028234e38},
        {"12x", 12.0}, {"0x10", 16.0}, {"12e", 12.0}, {"12e1", 120.0}, {"12.5E-1", 1.25}, {"5.", 5.0},
        {".5", 0.5}, {"00000000000000000000000000001.5", 1.5}, {"1.0000000000000000000000001", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        text.sad("0", c.text);
        EXPECT_EQ(bits(std_ops.rsad(0)), bits(c.stored));
    }
}

TEST_P(TextFlavourTest, NanTextsKeepTheirSignAndPayloadInTheStoredValue)
{
    const struct {
        const char* text;
        std::uint64_t stored;
    } cases[] = {
        {"nan", 0x7FF8000000000000}, {"-NaN", 0xFFF8000000000000}, {"nan(123)", 0x7FF800000000007B},
        {"-nan(0x5)", 0xFFF8000000000005}, {"nan(0777)", 0x7FF80000000001FF}, {"nan(abc)", 0x7FF8000000000000},
        {"nan(08)", 0x7FF8000000000000}, {"nan(123", 0x7FF8000000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(text.sad("0", c.text), c.text[0] == '-' ? "-nan" : "nan");
        EXPECT_EQ(bits(std_ops.rsad(0)), c.stored);
    }
}

TEST_P(TextFlavourTest, LongestResultsAreNeverCut)
{
    EXPECT_STREQ(text.sad("0", "-3.4028234663852886e38"), "-340282346638528859811704183484516925440.000000");
    EXPECT_EQ(std::strlen(text.sad("0", "-3.4028234663852886e38")), 47u);
    EXPECT_STREQ(text.sad("0", "1e24"), "1000000013848427855085568.000000");
    EXPECT_STREQ(text.sad("0", "3.4028235677973366e38"), "inf");  // rounds past FLT_MAX
}

TEST_P(TextFlavourTest, RelayWrites)
{
    EXPECT_STREQ(text.sb("0", "0.7"), "0.000000");
    EXPECT_EQ(std_ops.rsb(0), 0);
    EXPECT_STREQ(text.sb("3", "-2.5"), "-2.000000");
    EXPECT_EQ(std_ops.rsb(3), 1);
    EXPECT_STREQ(text.sb("1", "16777217"), "16777216.000000");  // the int result, narrowed
    EXPECT_EQ(std_ops.rsb(1), 1);
    EXPECT_STREQ(text.sb("1", "off"), "0.000000");
    EXPECT_EQ(std_ops.rsb(1), 0);
    EXPECT_STREQ(text.sb("9", "5"), "5.000000");
}

TEST_P(TextFlavourTest, NamesAreTheNativeTextsAndLeaveTheBufferAlone)
{
    const char* buffer = text.eb("1");
    EXPECT_EQ(text.nead("2"), std_ops.nead(2));
    EXPECT_STREQ(text.nead("2"), "temp\xE9" "rature fictive\xB0" "C");
    EXPECT_EQ(text.nsad("0"), std_ops.nsad(0));
    EXPECT_EQ(text.neb("1"), std_ops.neb(1));
    EXPECT_EQ(text.nsb("3.5"), std_ops.nsb(3));
    EXPECT_EQ(text.nead("x"), std_ops.nead(0));
    EXPECT_STREQ(text.nsb("4"), "");
    EXPECT_STREQ(buffer, "1.000000");
}

TEST_P(TextFlavourTest, OneBufferServesEveryValueOperationAndBothPrefixes)
{
    const TextOps c = bind_text(library(), Entry::Cdecl);
    const TextOps s = bind_text(library(), Entry::Std);
    const char* p = text.eb("0");
    EXPECT_EQ(text.eb("1"), p);
    EXPECT_STREQ(p, "1.000000");
    EXPECT_EQ(c.ead("1"), p);
    EXPECT_EQ(s.sad("0", "4"), p);
    EXPECT_EQ(c.sb("0", "1"), p);
    EXPECT_STREQ(p, "1.000000");
}

TEST_P(TextFlavourTest, NullTextReadsAsEmpty)
{
    EXPECT_STREQ(text.ead(nullptr), "0.000000");
    EXPECT_STREQ(text.sad("0", nullptr), "0.000000");
    EXPECT_STREQ(text.sad(nullptr, "1.5"), "1.500000");
    EXPECT_STREQ(text.sb(nullptr, nullptr), "0.000000");
    EXPECT_EQ(text.nead(nullptr), std_ops.nead(0));
}

TEST_P(TextFlavourTest, HostFloatingPointSettingsChangeNothing)
{
    const FpControl saved = FpControl::read();
    const FpControl hostile = rounding_upward_controls(saved);
    std::string results[5];
    hostile.write();
    results[0] = text.sad("0", "0.1");
    results[1] = text.sad("0", "1e400");
    results[2] = text.sad("0", "nan");
    results[3] = text.ead("1e10");
    results[4] = text.sad("0", "16777217");  // halfway between two floats
    const FpControl after = FpControl::read();
    saved.write();
    EXPECT_EQ(after.mxcsr_controls(), hostile.mxcsr_controls());
    EXPECT_EQ(after.x87, hostile.x87);
    EXPECT_EQ(results[0], "0.100000");
    EXPECT_EQ(results[1], "inf");
    EXPECT_EQ(results[2], "nan");
    EXPECT_EQ(results[3], "-7151120384.000000");
    EXPECT_EQ(results[4], "16777216.000000");
}

// Narrowing to float at the edges of its range, where the conversion would
// overflow or underflow, gives what (float) gives in the default
// environment, also for a Pascal host, which unmasked overflow.
TEST_P(TextFlavourTest, NarrowingAtTheEdgesOfTheFloatRange)
{
    static const TextCase cases[] = {
        {"3.4028235677973366e38", "inf"},  // the midpoint above FLT_MAX rounds to even: infinity
        {"3.4028235677973362e38", "340282346638528859811704183484516925440.000000"},
        {"-1e39", "-inf"},
        {"1.7014118346046923e38", "170141183460469231731687303715884105728.000000"},  // 2^127
        {"1e-40", "0.000000"},                           // a subnormal float
        {"-7.006492321624085e-46", "-0.000000"},         // half the smallest subnormal: to even, zero
        {"7.0064923216240862e-46", "0.000000"},          // just above half: the smallest subnormal
        {"1e-320", "0.000000"},                          // a subnormal double
    };
    const FpControl saved = FpControl::read();
    for (const FpControl host : {saved, kPascalHost}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.channel << " mxcsr " << std::hex << host.mxcsr);
            host.write();
            const std::string result = text.sad("0", c.channel);
            saved.write();
            EXPECT_EQ(result, c.expected);
        }
    }
}

// The host's MXCSR comes back bit for bit, its sticky flags included: no
// flag raised inside (inexact from "0.1", overflow from narrowing 1e300)
// leaks out, and none the host had set is cleared.
TEST_P(TextFlavourTest, HostMxcsrComesBackExactly)
{
    const FpControl saved = FpControl::read();
    const std::uint32_t hosts[] = {
        0x1F80,  // the default, no flags
        0x1FBF,  // the default, every flag set
        kPascalHost.mxcsr,         // invalid, zero-divide and overflow unmasked
        kPascalHost.mxcsr | 0x21,  // the same with flags it had raised itself
        0x5F80,  // rounding upward
        0x9FC0,  // flush to zero, denormals are zero
    };
    for (const std::uint32_t mxcsr : hosts) {
        for (const char* value : {"0.1", "1e300", "nan", "0x1p-1074", "16777217"}) {
            SCOPED_TRACE(testing::Message() << std::hex << mxcsr << " " << value);
            FpControl{mxcsr, kPascalHost.x87}.write();
            const FpControl host = FpControl::read();  // as the unit holds it
            const std::string written = text.sad("0", value);
            const std::string read = text.ead(value);
            const FpControl after = FpControl::read();
            saved.write();
            EXPECT_EQ(after.mxcsr, mxcsr);
            EXPECT_EQ(after.x87, host.x87);
        }
    }
}

TEST_P(TextFlavourTest, HostLocaleChangesNothing)
{
    const char* french = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "fr_FR", "French_France.1252", "French", "de_DE.UTF-8"}) {
        if (std::setlocale(LC_ALL, name)) {
            french = name;
            break;
        }
    }
    ASSERT_NE(french, nullptr) << "no locale with a decimal comma: ctest makes one (LOCPATH) on Linux";
    const std::string separator = std::localeconv()->decimal_point;
    const std::string result = text.sad("0", "2.5");
    const std::string comma = text.sad("0", "2,5");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(separator, ",") << french;
    EXPECT_EQ(result, "2.500000");
    EXPECT_EQ(comma, "2.000000");
}

INSTANTIATE_TEST_SUITE_P(Entries, TextFlavourTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
