// The "%f" text of a float, with integer arithmetic alone. A float is
// m * 2^e with m below 2^24 and e from -149 to 104, so its value times 10^6
// is an exact integer computation: below 1 the scaled fraction fits 64 bits,
// and a value of 2^24 and above is an integer, printed whole.
#include <cstdint>
#include <cstring>

#include "number_text.h"

namespace fictif {
namespace {

constexpr std::uint32_t kMillion = 1000000;
constexpr std::uint32_t kBillion = 1000000000;

// "00" to "99": two digits per division.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kPairs;

void put_pair(char* p, std::uint32_t n)  // n below 100
{
    std::memcpy(p, &kPairs.text[2 * n], 2);
}

// Writes the decimal digits of n so that they end just before `end`, at
// least `min_digits` of them (zeros in front); returns their first.
char* digits_before(char* end, std::uint32_t n, int min_digits)
{
    char* p = end;
    while (n >= 100) {
        p -= 2;
        put_pair(p, n % 100);
        n /= 100;
    }
    if (n >= 10) {
        p -= 2;
        put_pair(p, n);
    } else {
        *--p = static_cast<char>('0' + n);
    }
    while (end - p < min_digits) *--p = '0';
    return p;
}

// Digits by one product: n / 10^k as a fixed-point number with 57
// fraction bits, rounded up, then each pair the integer part of the
// fraction times 100. Rounding up adds less than n * 10^(2 * pairs) / 2^57
// to what the last pair sees, below one for every n these take, so that
// every pair is exact.
constexpr int kFractionBits = 57;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << kFractionBits) - 1;

void put_pairs(char* p, std::uint64_t t, int pairs)
{
    for (int i = 0; i < pairs; ++i, p += 2) {
        t = (t & kFraction) * 100;
        put_pair(p, static_cast<std::uint32_t>(t >> kFractionBits));
    }
}

// The nine digits of n (below 10^9), zeros in front, at p.
void put_nine_digits(char* p, std::uint32_t n)
{
    const std::uint64_t t = static_cast<std::uint64_t>(n) * 1441151881u;  // 2^57 / 10^8, rounded up
    p[0] = static_cast<char>('0' + (t >> kFractionBits));
    put_pairs(p + 1, t, 4);
}

// The six digits of n (below 10^6), zeros in front, at p: the same with 32
// fraction bits, so that each pair is the high half of one 32-bit product,
// which 32-bit x86 makes in one instruction. Checked for every n.
void put_six_digits(char* p, std::uint32_t n)
{
    std::uint64_t t = static_cast<std::uint64_t>(n) * 429497u;  // 2^32 / 10^4, rounded up
    for (int i = 0; i < 3; ++i, p += 2) {
        put_pair(p, static_cast<std::uint32_t>(t >> 32));
        t = static_cast<std::uint64_t>(static_cast<std::uint32_t>(t)) * 100;
    }
}

// scaled / 2^shift (shift at least 1) rounded to nearest, ties to even, as
// "%f" rounds under the default rounding mode; the result fits 32 bits.
template <class Unsigned>
std::uint32_t shifted_to_nearest(Unsigned scaled, int shift)
{
    const Unsigned kept = scaled >> shift, dropped = scaled & ((Unsigned{1} << shift) - 1);
    const Unsigned half = Unsigned{1} << (shift - 1);
    return static_cast<std::uint32_t>(kept + (dropped > half || (dropped == half && (kept & 1)) ? 1 : 0));
}

// 2^e for e from 0 to 104 in base 10^9, least significant limb first:
// 2^104 is below 10^36, four limbs. A float's integer m * 2^e is then m
// times each limb, carried: products below 2^54, no division but by the
// constant 10^9.
struct PowersOfTwo {
    std::uint32_t limbs[105][4];
    constexpr PowersOfTwo() : limbs()
    {
        std::uint32_t power[4] = {1, 0, 0, 0};
        for (int e = 0; e < 105; ++e) {
            std::uint32_t carry = 0;
            for (int i = 0; i < 4; ++i) {
                limbs[e][i] = power[i];
                const std::uint32_t doubled = power[i] * 2 + carry;
                carry = doubled >= kBillion ? 1 : 0;
                power[i] = doubled - carry * kBillion;
            }
        }
    }
};
constexpr PowersOfTwo kPowersOfTwo;

// The text of m * 2^e (e from 0 to 104), an integer of 2^23 and above, at
// o: at most 39 digits, five limbs of nine, written from the first.
[[gnu::noinline]] void integer_text(char* o, std::uint32_t m, int e)
{
    const std::uint32_t* const power = kPowersOfTwo.limbs[e];
    std::uint32_t limbs[5];
    std::uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t product = static_cast<std::uint64_t>(m) * power[i] + carry;
        carry = product / kBillion;
        limbs[i] = static_cast<std::uint32_t>(product - carry * kBillion);
    }
    limbs[4] = static_cast<std::uint32_t>(carry);  // below 2^25
    int top = 4;
    while (limbs[top] == 0) --top;  // m * 2^e is at least 2^23: some limb is not zero
    int top_digits = 1;
    for (std::uint32_t rest = limbs[top]; rest >= 10; rest /= 10) ++top_digits;
    char first[18] = {};
    put_nine_digits(first, limbs[top]);
    std::memcpy(o, first + 9 - top_digits, 9);  // what follows the digits that count is written over
    o += top_digits;
    while (top-- > 0) {
        put_nine_digits(o, limbs[top]);
        o += 9;
    }
    std::memcpy(o, ".000000", 8);  // with its NUL
}

}  // namespace

void format_fixed6(float value, char (&out)[kFixedTextSize])
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    char* o = out;
    if (bits >> 31) *o++ = '-';
    const std::uint32_t biased = bits >> 23 & 0xFF;
    const std::uint32_t fraction = bits & 0x7FFFFF;
    if (biased == 0xFF) {
        std::memcpy(o, fraction ? "nan" : "inf", 4);
        return;
    }
    const std::uint32_t m = biased ? fraction | 0x800000 : fraction;
    const int e = biased ? static_cast<int>(biased) - 150 : -149;  // value = m * 2^e

    if (e >= 0) {
        integer_text(o, m, e);
        return;
    }
    // Integer part, and the fraction times 10^6 rounded to nearest, ties to
    // even, as "%f" rounds under the default rounding mode.
    int k = -e;  // 1 to 149
    std::uint32_t mantissa = m;
    if (mantissa != 0) {
        // Without its trailing zero bits the fraction of a short number
        // ("2.5") fits 32-bit arithmetic.
        const int zeros = __builtin_ctz(mantissa) < k ? __builtin_ctz(mantissa) : k - 1;
        mantissa >>= zeros;
        k -= zeros;
    }
    std::uint32_t integer = k < 32 ? mantissa >> k : 0;
    const std::uint32_t fraction_bits = k < 32 ? mantissa & ((1u << k) - 1) : mantissa;
    std::uint32_t decimals = 0;
    if (k <= 6) {
        decimals = fraction_bits * 15625u << (6 - k);  // 10^6 = 2^6 * 15625
    } else if (k <= 18) {
        decimals = shifted_to_nearest(fraction_bits * 15625u, k - 6);  // below 2^32
    } else if (k < 64) {  // beyond, the scaled fraction (below 2^44) is under half of 2^k: rounds to 0
        decimals = shifted_to_nearest(static_cast<std::uint64_t>(fraction_bits) * kMillion, k);
    }
    if (decimals == kMillion) decimals = 0, ++integer;
    // At most eight integer digits: written in place, then the point and
    // the six decimals as three pairs.
    int integer_digits = 1;
    for (std::uint32_t rest = integer; rest >= 10; rest /= 10) ++integer_digits;
    o += integer_digits;
    digits_before(o, integer, 1);
    *o = '.';
    put_six_digits(o + 1, decimals);
    o[7] = '\0';
}

}  // namespace fictif
