// The exact decimal digits of a double: its significand times a power of
// two, as a big integer in base 10^9, times 5^n for a negative exponent
// (m x 2^-n = m x 5^n / 10^n). No floating-point operation, so no setting
// or flag of the host's matters, and no C++ runtime code beyond strings.
#include "exact_digits.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace fictif_lua {

namespace {

constexpr std::uint32_t kLimb = 1000000000;  // base of the big integer

// big = big x factor, for a factor below 2^32.
void multiply(std::vector<std::uint32_t>& big, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : big) {
        const std::uint64_t t = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(t % kLimb);
        carry = t / kLimb;
    }
    while (carry) {
        big.push_back(static_cast<std::uint32_t>(carry % kLimb));
        carry /= kLimb;
    }
}

}  // namespace

Decimal exact_digits(double magnitude)
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    int exponent = biased == 0 ? -1074 : biased - 1075;
    if (biased != 0) significand |= std::uint64_t{1} << 52;
    Decimal d;
    if (significand == 0) return d;
    std::vector<std::uint32_t> big{static_cast<std::uint32_t>(significand % kLimb),
                                   static_cast<std::uint32_t>(significand / kLimb % kLimb),
                                   static_cast<std::uint32_t>(significand / kLimb / kLimb)};
    int shift = 0;  // the value is big / 10^shift
    for (; exponent >= 29; exponent -= 29) multiply(big, std::uint32_t{1} << 29);
    if (exponent > 0) multiply(big, std::uint32_t{1} << exponent);
    for (; exponent <= -13; exponent += 13, shift += 13) multiply(big, 1220703125);  // 5^13
    std::uint32_t five = 1;
    for (; exponent < 0; ++exponent, ++shift) five *= 5;
    multiply(big, five);
    while (big.size() > 1 && big.back() == 0) big.pop_back();
    // The limbs, most significant first, nine digits each but the first.
    char nine[10];
    for (std::size_t i = big.size(); i-- > 0;) {
        std::uint32_t limb = big[i];
        for (int k = 8; k >= 0; --k, limb /= 10) nine[k] = static_cast<char>('0' + limb % 10);
        d.digits.append(nine, 9);
    }
    const std::size_t first = d.digits.find_first_not_of('0');
    d.digits.erase(0, first);
    d.point = static_cast<int>(d.digits.size()) - shift;
    const std::size_t last = d.digits.find_last_not_of('0');
    d.digits.erase(last + 1);
    return d;
}

void round_to_digits(Decimal& d, int count)
{
    if (count < 0) {  // every digit is below the last one kept, and the first dropped is a 0
        d.digits.clear();
        return;
    }
    const auto kept = static_cast<std::size_t>(count);
    if (d.digits.size() > kept) {
        const char first_dropped = d.digits[kept];
        const bool more = d.digits.find_first_not_of('0', kept + 1) != std::string::npos;
        const bool odd = kept > 0 && (d.digits[kept - 1] - '0') % 2 == 1;
        const bool up = first_dropped > '5' || (first_dropped == '5' && (more || odd));
        d.digits.resize(kept);
        if (up) {
            std::size_t i = kept;
            while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
            if (i > 0) {
                ++d.digits[i - 1];
            } else {  // 99.9 to 100: one digit more, the point one further
                d.digits.insert(d.digits.begin(), '1');
                ++d.point;
                return;
            }
        }
    }
    d.digits.resize(kept, '0');
}

}  // namespace fictif_lua
