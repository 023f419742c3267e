// The script engine's number texts: printf-style conversions from the
// exact digits of each number (reading no locale and calling no C
// runtime, and without the C++ library's floating to_chars, whose tables
// and exception support would triple the driver's size), and the reading
// of numbers through the kit's own reader.
#include "lua_numbers.h"

#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>

#include "exact_digits.h"
#include "number_text.h"

namespace {

// One printf-style directive of a format text: its flags, width,
// precision, argument size and conversion letter.
struct Directive {
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    // A negative precision means none was given, which differs from an explicit 0: "%.0f" of 2.0
    // gives "2", while plain "%f" falls back to six digits and plain "%a" to the shortest exact
    // text.
    int precision = -1;
    bool wide = false;  // ll, l, I64, j: a 64-bit integer argument
    char conversion = 0;
};

// Pads `body` (after its sign or 0x prefix, `prefix` characters) to the
// width, with zeros where the format asks for them.
void pad(std::string& out, const std::string& body, std::size_t prefix, const Directive& s, bool zeros_allowed)
{
    // The width is a minimum, so a longer body is never cut. '-' is tested before '0' and wins
    // when a format has both. Zeros go between the prefix and the digits: "%05d" of -42 has body
    // "-42" and prefix 1, and gives "-0042".
    const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    if (body.size() >= width) {
        out += body;
    } else if (s.left) {
        out += body;
        out.append(width - body.size(), ' ');
    } else if (s.zero && zeros_allowed) {
        out.append(body, 0, prefix);
        out.append(width - body.size(), '0');
        out.append(body, prefix, std::string::npos);
    } else {
        out.append(width - body.size(), ' ');
        out += body;
    }
}

// `sign` then `text` (built by appending: GCC 12 warns wrongly on the
// operator+ of two strings here).
std::string joined(const std::string& sign, const std::string& text)
{
    std::string body;
    body.reserve(sign.size() + text.size());
    body.append(sign).append(text);
    return body;
}

// Builds the sign or 0x prefix and the digits as separate texts, because the precision counts
// digits alone and zero padding must go in between them.
void format_integer(std::string& out, const Directive& s, std::int64_t value)
{
    const char c = s.conversion;
    const bool is_signed = c == 'd' || c == 'i';
    const int base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    std::string sign;
    if (is_signed) {
        if (value < 0) {
            // Negated as unsigned, where wrapping is defined, so the most negative 64-bit value
            // gives its magnitude 2^63 instead of overflowing.
            magnitude = 0 - magnitude;
            sign.push_back('-');
        } else if (s.plus) {
            sign.push_back('+');
        } else if (s.space) {
            sign.push_back(' ');
        }
    }
    // The longest text is a 64-bit value in octal, 22 digits. to_chars writes no terminating zero,
    // hence the string built up to r.ptr.
    char digits[32];
    const auto r = std::to_chars(digits, digits + sizeof digits, magnitude, base);
    std::string text(digits, r.ptr);
    if (c == 'X') {
        for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'f' ? ch - 'a' + 'A' : ch);
    }
    if (s.precision >= 0) {
        // An explicit precision of 0 prints the value 0 as no digits at all; "%.0d" of 0 leaves
        // only the sign, if any, and the padding.
        if (s.precision == 0 && magnitude == 0) text.clear();
        const auto least = static_cast<std::size_t>(s.precision);
        if (text.size() < least) text.insert(0, least - text.size(), '0');
    }
    // Tested after the precision has added its zeros, so one that already leads is not doubled:
    // "%#.3o" of 8 stays "010". The empty text of a zero with precision 0 becomes "0".
    if (s.alternate && c == 'o' && (text.empty() || text[0] != '0')) text.insert(text.begin(), '0');
    // The 0x joins the sign so that zero padding lands after it. A zero value gets no prefix.
    if (s.alternate && magnitude != 0 && (c == 'x' || c == 'X')) sign.append(1, '0').append(1, c);
    // A given precision turns the '0' flag off: "%05.2d" of 7 is padded with blanks, to "   07".
    pad(out, joined(sign, text), sign.size(), s, s.precision < 0);
}

// The digit of `d` at `index` (0 the first), zeros on either side.
char digit_at(const fictif_lua::Decimal& d, int index)
{
    // Indexes left of the first digit are the zeros after the point of a small number: 0.0625 is
    // digits "625" with point -1, so its first decimal is read at index -1.
    return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(index)] : '0';
}

// "%.Nf" of `exact`.
std::string fixed_text(fictif_lua::Decimal d, int precision)
{
    // The digits to keep are those before the point plus the precision. 0.125 with precision 2
    // keeps two of "125"; the tie goes to the even 2 and gives "0.12". A carry raises d.point,
    // which the lines below read afterwards: 9.99 with precision 1 becomes "100" with point 2,
    // printed "10.0".
    fictif_lua::round_to_digits(d, d.point + precision);
    std::string text;
    if (d.point <= 0) text.push_back('0');
    for (int i = 0; i < d.point; ++i) text.push_back(digit_at(d, i));
    if (precision > 0) text.push_back('.');
    for (int i = 0; i < precision; ++i) text.push_back(digit_at(d, d.point + i));
    return text;
}

// "%.Ne" of `exact`.
std::string exponent_text(fictif_lua::Decimal d, int precision)
{
    // Zero has no digits and point 0, so point - 1 would print an exponent of -1; it keeps 0
    // instead.
    int exponent = 0;
    if (!d.digits.empty()) {
        fictif_lua::round_to_digits(d, precision + 1);
        // Read after rounding, since a carry moves it: 9.99 with precision 1 rounds to "100" with
        // point 2, and prints "1.0e+01".
        exponent = d.point - 1;
    }
    std::string text(1, digit_at(d, 0));
    if (precision > 0) text.push_back('.');
    for (int i = 1; i <= precision; ++i) text.push_back(digit_at(d, i));
    text.push_back('e');
    text.push_back(exponent < 0 ? '-' : '+');
    const int e = exponent < 0 ? -exponent : exponent;
    // The exponent has at least two digits, and a third only when needed: "e+05", "e-308".
    if (e >= 100) text.push_back(static_cast<char>('0' + e / 100));
    text.push_back(static_cast<char>('0' + e / 10 % 10));
    text.push_back(static_cast<char>('0' + e % 10));
    return text;
}

// "%.Ng" of `exact`, for N at least 1: trailing zeros of the fraction and
// a point left alone are dropped.
std::string general_text(const fictif_lua::Decimal& exact, int precision)
{
    int exponent = 0;
    if (!exact.digits.empty()) {
        // Rounded on a copy, only to learn the exponent that decides the style. The text is then
        // made from the unrounded digits, so that nothing is rounded twice. With precision 6,
        // 999999.5 carries to exponent 6 and so prints as "1e+06", not "1000000".
        fictif_lua::Decimal d = exact;
        fictif_lua::round_to_digits(d, precision);
        exponent = d.point - 1;
    }
    // Precision counts significant digits here, so the decimals are what the integer part leaves:
    // 1234.5 with precision 6 has exponent 3, hence 2 decimals, "1234.50", trimmed below to
    // "1234.5".
    std::string text = precision > exponent && exponent >= -4 ? fixed_text(exact, precision - 1 - exponent)
                                                             : exponent_text(exact, precision - 1);
    const std::size_t e = text.find('e');
    const std::size_t point = text.find('.');
    // Without a point the zeros belong to the integer and must stay, as in "100000". With one,
    // only the zeros between it and the exponent part go, and the exponent is kept.
    if (point != std::string::npos) {
        const std::size_t fraction_end = e == std::string::npos ? text.size() : e;
        std::size_t last = fraction_end;
        while (last > point + 1 && text[last - 1] == '0') --last;
        if (last == point + 1) last = point;
        text.erase(last, fraction_end - last);
    }
    return text;
}

// "%a" of `magnitude` (the shortest exact text), or "%.Na".
std::string hex_text(double magnitude, int precision)
{
    std::uint64_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // A subnormal has no implicit leading 1: it prints with lead 0 and the fixed exponent -1022.
    // Zero prints as 0x0p+0.
    int lead = biased == 0 ? 0 : 1;
    const int exponent = biased == 0 ? (fraction == 0 ? 0 : -1022) : biased - 1023;
    // The fraction is 13 hex digits, so only a shorter precision rounds, to nearest with ties to
    // even; at precision 0 the lead digit decides the tie.
    if (precision >= 0 && precision < 13) {
        const int dropped = 52 - 4 * precision;
        const std::uint64_t rest = fraction & ((std::uint64_t{1} << dropped) - 1);
        const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
        fraction >>= dropped;
        const bool odd = precision == 0 ? (lead & 1) != 0 : (fraction & 1) != 0;
        if (rest > half || (rest == half && odd)) ++fraction;
        // A carry out of the fraction goes into the lead digit and the exponent stays: 1.96875 is
        // 0x1.f8p+0, and "%.1a" gives 0x2.0p+0.
        if (fraction >> (4 * precision)) {
            ++lead;
            fraction = 0;
        }
        fraction <<= dropped;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(1, kHex[lead]);
    std::string fraction_digits;
    for (int i = 0; i < 13; ++i) fraction_digits.push_back(kHex[fraction >> (48 - 4 * i) & 0xF]);
    if (precision < 0) {
        fraction_digits.erase(fraction_digits.find_last_not_of('0') + 1);
    } else {
        fraction_digits.resize(static_cast<std::size_t>(precision), '0');
    }
    if (!fraction_digits.empty()) text.append(1, '.').append(fraction_digits);
    text.push_back('p');
    text.push_back(exponent < 0 ? '-' : '+');
    char digits[8];
    const auto r = std::to_chars(digits, digits + sizeof digits, exponent < 0 ? -exponent : exponent);
    text.append(digits, r.ptr);
    return text;
}

// Splits the sign from the magnitude, makes the digits in lower case, then raises them for the
// capital letters, so each conversion has one path.
void format_float(std::string& out, const Directive& s, double value)
{
    const char c = s.conversion;
    const bool upper = c == 'E' || c == 'F' || c == 'G' || c == 'A';
    const char lower = static_cast<char>(upper ? c - 'A' + 'a' : c);
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    std::string sign;
    // The sign bit is tested rather than value < 0, which is false for -0.0 and for a NaN; both
    // keep their '-'.
    if (bits >> 63) sign.push_back('-');
    else if (s.plus) sign.push_back('+');
    else if (s.space) sign.push_back(' ');
    const double magnitude = (bits >> 63) ? -value : value;
    std::string text;
    bool finite = true;
    if (magnitude != magnitude) {
        text = "nan", finite = false;
    } else if (magnitude > 1.7976931348623157e308) {
        text = "inf", finite = false;
    } else {
        const int precision = s.precision < 0 ? 6 : s.precision;
        switch (lower) {
        case 'f': text = fixed_text(fictif_lua::exact_digits(magnitude), precision); break;
        case 'e': text = exponent_text(fictif_lua::exact_digits(magnitude), precision); break;
        case 'g': text = general_text(fictif_lua::exact_digits(magnitude), precision == 0 ? 1 : precision); break;
        // Gets the raw precision, not the default of 6, because a negative one asks hex_text for
        // the shortest exact text.
        default: text = hex_text(magnitude, s.precision); break;  // 'a'
        }
        // '#' keeps a point even with no decimals: "%#.0f" of 3 gives "3.", and "%#.0e" gives
        // "3.e+00", the point going before the exponent.
        if (s.alternate && text.find('.') == std::string::npos && lower != 'g') {
            const std::size_t exponent = text.find_first_of(lower == 'a' ? "p" : "e");
            text.insert(text.begin() + static_cast<std::ptrdiff_t>(exponent == std::string::npos ? text.size() : exponent), '.');
        }
        if (lower == 'a') sign.append(1, '0').append(1, 'x');
    }
    if (upper) {
        for (char& ch : text) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        for (char& ch : sign) ch = static_cast<char>(ch == 'x' ? 'X' : ch);
    }
    // "inf" and "nan" are padded with blanks even under the '0' flag.
    pad(out, joined(sign, text), sign.size(), s, finite);
}

// The conversion at format[i] (after its '%'), into `out`; the index after it.
std::size_t convert(std::string& out, const char* format, std::size_t i, va_list& args)
{
    Directive s;
    // Flags come in any order and may repeat. A leading '0' is taken here, so the width read next
    // starts at a nonzero digit.
    for (;; ++i) {
        const char f = format[i];
        if (f == '-') s.left = true;
        else if (f == '+') s.plus = true;
        else if (f == ' ') s.space = true;
        else if (f == '#') s.alternate = true;
        else if (f == '0') s.zero = true;
        else break;
    }
    while (format[i] >= '0' && format[i] <= '9') s.width = s.width * 10 + (format[i++] - '0');
    if (format[i] == '.') {
        s.precision = 0;
        ++i;
        while (format[i] >= '0' && format[i] <= '9') s.precision = s.precision * 10 + (format[i++] - '0');
    }
    for (;;) {
        if (format[i] == 'l' || format[i] == 'j' || format[i] == 'L') s.wide = true, ++i;
        else if (format[i] == 'h' || format[i] == 'z' || format[i] == 't') ++i;
        else if (std::strncmp(format + i, "I64", 3) == 0) s.wide = true, i += 3;
        else break;
    }
    // If the format ends inside a directive this is its terminating zero; the default case returns
    // that index, and the caller's loop stops there.
    s.conversion = format[i];
    switch (s.conversion) {
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        format_integer(out, s, s.wide ? va_arg(args, long long) : va_arg(args, int));
        break;
    case 'c': {
        const std::string one(1, static_cast<char>(va_arg(args, int)));
        pad(out, one, 0, s, false);
        break;
    }
    case 'a': case 'A': case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        format_float(out, s, va_arg(args, double));
        break;
    case 's': {
        const char* text = va_arg(args, const char*);
        if (!text) text = "(null)";
        // The whole text is measured before the precision shortens it, so it must end in a zero
        // byte even when a precision is given.
        std::size_t n = std::strlen(text);
        if (s.precision >= 0 && n > static_cast<std::size_t>(s.precision)) n = static_cast<std::size_t>(s.precision);
        pad(out, std::string(text, n), 0, s, false);
        break;
    }
    case 'p': {
        // A pointer prints as "%#x" would, with the directive's own width and flags kept.
        Directive hex = s;
        hex.conversion = 'x';
        hex.alternate = true;
        const auto address = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
        format_integer(out, hex, static_cast<std::int64_t>(address));
        break;
    }
    case '%': out += '%'; break;
    default: return i;  // not a conversion: written as it is
    }
    return i + 1;
}

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

}  // namespace

// Follows snprintf's contract: the result is the full length, even when the output is cut. With
// size 4, "12345" stores "123" and returns 5; with size 0, `out` is not touched.
extern "C" int fictif_lua_format(char* out, size_t size, const char* format, ...)
{
    std::string text;
    va_list args;
    va_start(args, format);
    for (std::size_t i = 0; format[i];) {
        if (format[i] != '%') {
            text += format[i++];
            continue;
        }
        i = convert(text, format, i + 1, args);
    }
    va_end(args);
    if (size > 0) {
        const std::size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
    }
    return static_cast<int>(text.size());
}

extern "C" double fictif_lua_read_number(const char* text, char** end)
{
    // The extent of the number, as strtod reads it; then its value through
    // the kit's reader, which reads exactly that grammar.
    const char* p = text;
    while (is_space(*p)) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    // A hex digit must follow the 0x. Otherwise the decimal branch reads the "0" alone and leaves
    // `end` at the 'x'.
    if (p[0] == '0' && (p[1] | 0x20) == 'x' && (is_hex_digit(p[2]) || (p[2] == '.' && is_hex_digit(p[3])))) {
        p += 2;
        while (is_hex_digit(*p)) ++p, digits = true;
        if (*p == '.') {
            ++p;
            while (is_hex_digit(*p)) ++p, digits = true;
        }
        if ((*p | 0x20) == 'p') {
            // The exponent is tried on a second pointer and accepted only if it has a digit, so
            // "1e+" is read as 1 with `end` at the 'e'. The hex branch does the same for 'p'.
            const char* q = p + 1;
            if (*q == '+' || *q == '-') ++q;
            if (is_digit(*q)) {
                while (is_digit(*q)) ++q;
                p = q;
            }
        }
    } else {
        while (is_digit(*p)) ++p, digits = true;
        if (*p == '.') {
            ++p;
            while (is_digit(*p)) ++p, digits = true;
        }
        if (digits && (*p | 0x20) == 'e') {
            // Looks ahead without moving p, which advances only once an exponent digit is found.
            const char* q = p + 1;
            if (*q == '+' || *q == '-') ++q;
            if (is_digit(*q)) {
                while (is_digit(*q)) ++q;
                p = q;
            }
        }
    }
    if (!digits) {
        // With no digit, as in "-" or ".", `end` goes back to the very start, before the skipped
        // spaces, which tells the caller that nothing was read.
        if (end) *end = const_cast<char*>(text);
        return 0.0;
    }
    if (end) *end = const_cast<char*>(p);
    // Copied so that the reader sees the number alone, ending in a zero byte, without the text
    // that follows it.
    const std::string number(start, p);
    return fictif::number_of_text(number.c_str());
}
