// The floating flavour: every argument a double, truncated to an int where
// the native operation takes one.
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "bits.h"
#include "device_fixture.h"
#include "fp_control.h"

namespace fictif::test {
namespace {

// Gives the suite a name of its own; the tests run once for each entry that entries() returns.
class FloatingFlavourTest : public NativeOpsTest {};

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
// NaN, the infinities and values beyond the int range convert to INT_MIN, so as analog channels
// they share this one reading.
const double kIntMinReading = -7151120547.84;  // channel -2147483648 x 3.33

struct Truncation {
    double in;
    int out;
};

// The channel conversion, seen directly: the relay write returns the
// converted value.
const Truncation kTruncations[] = {
    {1.9, 1}, {-1.9, -1}, {0.5, 0}, {-0.5, 0}, {-0.9, 0}, {2.999, 2}, {5.7, 5},
    {1e10, INT_MIN}, {-1e10, INT_MIN}, {kInf, INT_MIN}, {-kInf, INT_MIN}, {kNan, INT_MIN}, {-kNan, INT_MIN},
    {2147483648.0, INT_MIN},          // 2^31: one past the range
    {2147483647.0, INT_MAX}, {2147483647.9, INT_MAX},
    {-2147483648.0, INT_MIN}, {-2147483648.9, INT_MIN},  // truncates to -2^31, in range
    {-2147483649.0, INT_MIN}, {4294967296.0, INT_MIN},
    {std::numeric_limits<double>::denorm_min(), 0}, {-0.0, 0},
};

TEST_P(FloatingFlavourTest, RelayValueAndChannelAreTruncatedTowardZero)
{
    for (const auto& t : kTruncations) {
        SCOPED_TRACE(t.in);
        EXPECT_EQ(floating.sb(0.0, t.in), static_cast<double>(t.out));
        // The write returns the converted number but the readback is 0 or 1: -1.9 returns -1 and
        // reads back as 1, while -0.9 becomes 0 and reads back as 0.
        EXPECT_EQ(std_ops.rsb(0), t.out != 0 ? 1 : 0);
        // The same conversion picks the channel: inputs 0 and 1 read 0 and 1.
        EXPECT_EQ(floating.eb(t.in), t.out == 0 || t.out == 1 ? t.out : 777.0);
    }
}

TEST_P(FloatingFlavourTest, AnalogInputReadings)
{
    // Channels from 3 up give the error value, but negative ones are still multiplied by 3.33:
    // -1.9 becomes channel -1 and reads -3.33.
    const struct {
        double channel, expected;
    } cases[] = {
        {0.0, 0.0}, {1.9, 3.33}, {2.999, 6.66}, {3.0, -777.0}, {5.0, -777.0}, {-1.9, -3.33},
        {1e10, kIntMinReading}, {kNan, kIntMinReading}, {-kInf, kIntMinReading}, {2147483648.0, kIntMinReading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(floating.ead(c.channel), c.expected);
    }
    EXPECT_EQ(floating.eb(5.0), 777.0);  // positive, unlike the analog error value
}

TEST_P(FloatingFlavourTest, AnalogWritePassesTheValueBitForBit)
{
    EXPECT_EQ(floating.sad(0.7, 2.25), 2.25);
    EXPECT_EQ(std_ops.rsad(0), 2.25);
    EXPECT_EQ(floating.sad(-0.5, 1.0), 1.0);  // channel 0 too
    EXPECT_EQ(std_ops.rsad(0), 1.0);
    // Compared as bits because == finds -0.0 equal to 0.0 and a NaN unequal to itself.
    EXPECT_EQ(bits(floating.sad(0.0, -0.0)), bits(-0.0));
    EXPECT_EQ(bits(std_ops.rsad(0)), bits(-0.0));
    const double payload_nan = -std::nan("0x123");
    EXPECT_EQ(bits(floating.sad(0.0, payload_nan)), bits(payload_nan));
    EXPECT_EQ(bits(std_ops.rsad(0)), bits(payload_nan));
    EXPECT_EQ(floating.sad(0.0, std::numeric_limits<double>::denorm_min()), std::numeric_limits<double>::denorm_min());

    EXPECT_EQ(floating.sad(1.0, 5.0), -777.0);
    EXPECT_EQ(floating.sad(kNan, 5.0), -777.0);
    // Still the value of the last accepted write: the two refused ones, to channel 1 and to NaN's
    // INT_MIN, stored nothing.
    EXPECT_EQ(std_ops.rsad(0), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(std_ops.rsa(0), 0);  // the int memory is separate
}

TEST_P(FloatingFlavourTest, RelayWrites)
{
    EXPECT_EQ(floating.sb(1.0, 0.5), 0.0);
    EXPECT_EQ(std_ops.rsb(1), 0);
    // -2.5 truncates to -2, and any nonzero result, negative ones included, closes the relay.
    EXPECT_EQ(floating.sb(3.0, -2.5), -2.0);
    EXPECT_EQ(std_ops.rsb(3), 1);
    EXPECT_EQ(floating.sb(0.0, 5.7), 5.0);
    EXPECT_EQ(std_ops.rsb(0), 1);
    EXPECT_EQ(floating.sb(2.0, kNan), -2147483648.0);
    EXPECT_EQ(std_ops.rsb(2), 1);
    EXPECT_EQ(floating.sb(4.0, 1.0), 1.0);  // no such relay: nothing stored
    EXPECT_EQ(floating.sb(kNan, 9.0), 9.0);
    // Relay 1 keeps the 0 written at the start, so neither write to a relay that does not exist
    // reached it.
    EXPECT_EQ(std_ops.rsb(1), 0);
}

TEST_P(FloatingFlavourTest, NamesAreTheNativeTexts)
{
    EXPECT_EQ(floating.nead(2.7), std_ops.nead(2));
    // The literal is split after \xB0 because C is a hex digit and would be taken into the escape.
    EXPECT_STREQ(floating.nead(2.7), "temp\xE9" "rature fictive\xB0" "C");
    EXPECT_EQ(floating.nead(0.0), std_ops.nead(0));
    EXPECT_EQ(floating.nsad(0.9), std_ops.nsad(0));
    EXPECT_EQ(floating.neb(1.5), std_ops.neb(1));
    EXPECT_EQ(floating.nsb(3.99), std_ops.nsb(3));
    // As ints these are INT_MIN twice, -1 and 4, outside both the relays and the analog inputs;
    // the name is then an empty text, not a null pointer.
    for (double unnamed : {kNan, 1e10, -1.0, 4.0}) {
        EXPECT_STREQ(floating.nsb(unnamed), "") << unnamed;
        EXPECT_STREQ(floating.nead(unnamed), "") << unnamed;
    }
}

TEST_P(FloatingFlavourTest, EveryRoundingModeGivesTheSameResultsAndIsLeftAlone)
{
    const FpControl before = FpControl::read();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        // The controls as the host set them for this mode, the state that the calls have to leave
        // behind.
        const FpControl set = FpControl::read();
        for (const auto& t : kTruncations) {
            const double got = floating.sb(0.0, t.in);
            const double reading = floating.ead(t.in);
            // Mode and controls are captured before anything else runs, then rounding goes back to
            // nearest so that the assertions work in the usual mode. The end of the loop sets the
            // tested mode again for the next value.
            const int mode_after = std::fegetround();
            const FpControl after = FpControl::read();
            std::fesetround(FE_TONEAREST);
            EXPECT_EQ(got, static_cast<double>(t.out)) << t.in;
            // Just 1.9 in the table converts to channel 1, so it is the entry whose analog reading
            // is checked in each mode.
            if (t.out == 1) {
                EXPECT_EQ(reading, 3.33);
            }
            EXPECT_EQ(mode_after, mode) << t.in;
            EXPECT_EQ(after.mxcsr_controls(), set.mxcsr_controls()) << t.in;
            EXPECT_EQ(after.x87, set.x87) << t.in;
            std::fesetround(mode);
        }
    }
    before.write();
}

TEST_P(FloatingFlavourTest, HostThatUnmaskedExceptionsIsNotInterrupted)
{
    const FpControl saved = FpControl::read();
    // Results are stored now and checked once the saved controls are back, so that the assertions
    // do not run under the trapping ones. volatile makes the compiler carry out each store.
    volatile double results[6];
    trapping_controls(saved).write();
    results[0] = floating.ead(kNan);
    results[1] = floating.sb(0.0, kInf);
    // Channel and value are both out of range here: the relay does not exist, yet the converted
    // value INT_MIN is still returned.
    results[2] = floating.sb(-kInf, 1e300);
    results[3] = floating.eb(-kNan);
    results[4] = floating.sad(1e10, 1.0);
    results[5] = floating.sb(0.0, 2.5);
    const FpControl after = FpControl::read();
    saved.write();
    EXPECT_EQ(after.mxcsr_controls(), trapping_controls(saved).mxcsr_controls());
    EXPECT_EQ(results[0], kIntMinReading);
    EXPECT_EQ(results[1], -2147483648.0);
    EXPECT_EQ(results[2], -2147483648.0);
    EXPECT_EQ(results[3], 777.0);
    EXPECT_EQ(results[4], -777.0);
    EXPECT_EQ(results[5], 2.0);
}

INSTANTIATE_TEST_SUITE_P(Entries, FloatingFlavourTest, testing::ValuesIn(entries()), entry_name);

}  // namespace
}  // namespace fictif::test
