// The exact decimal digits of a double, and their rounding to a count of
// digits: what the script engine's "%f", "%e" and "%g" texts are made of,
// by integer arithmetic alone.
#ifndef FICTIF_LUA_EXACT_DIGITS_H
#define FICTIF_LUA_EXACT_DIGITS_H

#include <string>

namespace fictif_lua {

// A decimal number 0.digits x 10^point: `digits` has no leading zero, and
// is empty for zero.
struct Decimal {
    std::string digits;
    int point = 0;
};

// Every digit of the finite, non-negative `magnitude` (a double has at
// most 767 significant ones).
Decimal exact_digits(double magnitude);

// `d` rounded to its first `count` digits (to nearest, ties to even), then
// padded with zeros to exactly `count` digits; a carry out of the first
// digit gives one digit more and raises the point. A negative count
// leaves zero (no digits).
void round_to_digits(Decimal& d, int count);

}  // namespace fictif_lua

#endif
