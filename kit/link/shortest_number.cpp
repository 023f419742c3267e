// A double as the shortest decimal text that reads back as the same double,
// for the {value} of a command: an instrument is set to exactly what the
// host asked ("2.5", "0.1", "1e-07" rather than ten digits of noise or too
// few). Candidates come from the double's own arithmetic; each is checked
// by the kit's exact reader, so that neither rounding in the estimate nor
// the host's floating-point settings can make the text read back otherwise.
#include <cstdint>
#include <cstring>

#include "link.h"
#include "number_text.h"
#include "trace_text.h"

namespace fictif::kit {
namespace {

// The text of coefficient × 10^exponent, in fixed notation when the
// number is of a size a bench instrument shows, else with an exponent.
std::size_t decimal_text(std::uint64_t coefficient, int exponent, char* out)
{
    while (coefficient != 0 && coefficient % 10 == 0) coefficient /= 10, ++exponent;
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + coefficient % 10);
        coefficient /= 10;
    } while (coefficient != 0);
    // digits[] holds the coefficient backwards; `leading` is the power of
    // ten of its first digit.
    const int leading = count - 1 + exponent;
    std::size_t n = 0;
    if (leading >= -5 && leading < 15) {
        if (leading < 0) {
            out[n++] = '0';
            out[n++] = '.';
            for (int i = -1; i > leading; --i) out[n++] = '0';
        }
        for (int i = count - 1; i >= 0; --i) {
            out[n++] = digits[i];
            const int power = i + exponent;  // of the digit just written
            if (power == 0 && i > 0) out[n++] = '.';
        }
        for (int i = 0; i < exponent; ++i) out[n++] = '0';
    } else {
        out[n++] = digits[count - 1];
        if (count > 1) out[n++] = '.';
        for (int i = count - 2; i >= 0; --i) out[n++] = digits[i];
        out[n++] = 'e';
        out[n++] = leading < 0 ? '-' : '+';
        int magnitude = leading < 0 ? -leading : leading;
        char power[4];
        int p = 0;
        do power[p++] = static_cast<char>('0' + magnitude % 10), magnitude /= 10;
        while (magnitude != 0);
        if (p == 1) out[n++] = '0';
        while (p > 0) out[n++] = power[--p];
    }
    out[n] = '\0';
    return n;
}

// -1, 0 or 1 as the text's value is below, equal to or above `target`.
int compare_text(const char* text, double target)
{
    double read = 0;
    parse_number_text(text, read);
    return read < target ? -1 : read > target ? 1 : 0;
}

double power_of_ten(int exponent)
{
    double p = 1;
    double base = exponent < 0 ? 0.1 : 10;
    for (int e = exponent < 0 ? -exponent : exponent; e != 0; e >>= 1, base *= base)
        if (e & 1) p *= base;
    return p;
}

}  // namespace

void put_shortest_number(LineText& out, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits >> 52 & 0x7FF) == 0x7FF || (bits << 1) == 0) {
        put_number(out, value);  // nan, inf, 0 and -0 as the trace writes them
        return;
    }
    if (bits >> 63) out.put('-');
    const double magnitude = bits >> 63 ? -value : value;
    // The power of ten of the first digit, estimated, then corrected.
    int leading = 0;
    for (double m = magnitude; m >= 10; m /= 10) ++leading;
    for (double m = magnitude; m < 1; m *= 10) --leading;
    char text[40];
    for (int precision = 1; precision <= 18; ++precision) {
        const int exponent = leading - precision + 1;
        // magnitude / 10^exponent, near the coefficient of `precision` digits.
        const double scaled = exponent < 0 ? magnitude * power_of_ten(-exponent) : magnitude / power_of_ten(exponent);
        if (!(scaled < 1e19)) continue;  // a subnormal's estimate out of range: the next precision
        const auto estimate = static_cast<std::uint64_t>(scaled + 0.5);
        for (std::uint64_t c = estimate > 0 ? estimate - 1 : 0; c <= estimate + 1; ++c) {
            if (c == 0) continue;
            decimal_text(c, exponent, text);
            if (compare_text(text, magnitude) == 0) return out.put(std::string_view(text));
        }
        if (precision < 17) continue;
        // Seventeen digits always name the double (eighteen if the first
        // digit's power was estimated one too low): step from the estimate
        // to the coefficient that reads back as it.
        std::uint64_t c = estimate;
        for (int steps = 0; steps < 4096; ++steps) {
            decimal_text(c, exponent, text);
            const int side = compare_text(text, magnitude);
            if (side == 0) return out.put(std::string_view(text));
            c = side < 0 ? c + 1 : c - 1;
        }
    }
    put_number(out, magnitude);  // not reached: seventeen or eighteen digits suffice
}

}  // namespace fictif::kit
