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
    p[0] = kPairs.text[2 * n];
    p[1] = kPairs.text[2 * n + 1];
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

// The same for an integer given as 32-bit words, least significant first,
// which it consumes: nine digits at a time, by long division by 10^9 (the
// only division 32-bit x86 does natively is 64 by 32 bits).
char* digits_before(char* end, std::uint32_t* words, int count)
{
    char* p = end;
    for (;;) {
        while (count > 0 && words[count - 1] == 0) --count;
        if (count <= 1) return digits_before(p, count == 1 ? words[0] : 0, 1);
        std::uint64_t remainder = 0;
        for (int i = count - 1; i >= 0; --i) {
            const std::uint64_t current = remainder << 32 | words[i];
            words[i] = static_cast<std::uint32_t>(current / kBillion);
            remainder = current % kBillion;
        }
        p = digits_before(p, static_cast<std::uint32_t>(remainder), 9);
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

// The digits of m * 2^e (e >= 0, at most 104) before `end`.
char* integer_digits_before(char* end, std::uint32_t m, int e)
{
    std::uint32_t words[5] = {};  // 2^128 needs 4 words and a spare for the shift
    const int word_shift = e / 32, bit_shift = e % 32;
    const std::uint64_t shifted = static_cast<std::uint64_t>(m) << bit_shift;
    words[word_shift] = static_cast<std::uint32_t>(shifted);
    words[word_shift + 1] = static_cast<std::uint32_t>(shifted >> 32);
    return digits_before(end, words, word_shift + 2);
}

// The text of m * 2^e (e >= 0), an integer of 2^23 and above, at o: built
// backwards in a scratch buffer. Kept apart so that the common path below
// needs no scratch buffer.
[[gnu::noinline]] void integer_text(char* o, std::uint32_t m, int e)
{
    char scratch[kFixedTextSize];
    char* const end = scratch + sizeof scratch;
    std::memcpy(end - 7, ".000000", 7);
    const char* first = integer_digits_before(end - 7, m, e);
    while (first != end) *o++ = *first++;
    *o = '\0';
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
    const std::uint32_t high = decimals / 10000, low = decimals % 10000;
    put_pair(o + 1, high);
    put_pair(o + 3, low / 100);
    put_pair(o + 5, low % 100);
    o[7] = '\0';
}

}  // namespace fictif
