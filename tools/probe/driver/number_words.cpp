// Strict reading of the probe's numbers: command-line words, texts a driver answers.
#include "driver/number_words.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace fictif::probe {
namespace {

// The word without one leading '+' (from_chars takes only '-').
std::string_view unsigned_or_negative(const std::string& word)
{
    std::string_view w(word);
    if (!w.empty() && w[0] == '+') {
        w.remove_prefix(1);
        // "+-5" would otherwise read as -5; the empty result makes both readers refuse it.
        if (!w.empty() && w[0] == '-') return {};
    }
    return w;
}

}  // namespace

std::optional<int> read_int(const std::string& word)
{
    const std::string_view w = unsigned_or_negative(word);
    int value = 0;
    const auto result = std::from_chars(w.data(), w.data() + w.size(), value);
    // The end must be reached, so "12x" is refused, and 2147483648 is refused as out of range for
    // a 32-bit int.
    if (w.empty() || result.ec != std::errc() || result.ptr != w.data() + w.size()) return std::nullopt;
    return value;
}

std::optional<double> read_double(const std::string& word)
{
    std::string_view w = unsigned_or_negative(word);
    // The sign is taken off first because it stands before a "0x", which from_chars does not
    // accept: "-0x1p-3" is read as "1p-3" in hex, 0.125, and negated at the end.
    const bool negative = !w.empty() && w[0] == '-';
    std::string_view digits = negative ? w.substr(1) : w;
    auto format = std::chars_format::general;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
        format = std::chars_format::hex;
    }
    // A sign left here is a second one, as in "--5" or "0x-1"; from_chars would accept the minus.
    if (digits.empty() || digits[0] == '-' || digits[0] == '+') return std::nullopt;
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
    if (result.ptr != digits.data() + digits.size()) return std::nullopt;
    if (result.ec == std::errc::result_out_of_range) return std::nullopt;  // say so rather than guess
    if (result.ec != std::errc()) return std::nullopt;
    // Negating the value also keeps the sign of "-0".
    return negative ? -value : value;
}

}  // namespace fictif::probe
