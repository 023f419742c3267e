// The exact forms of a trace's numbers and texts. A double m * 2^e is
// turned into P decimal digits by integer arithmetic on a number of up to
// 1,200 bits: m * 2^e * 10^s, divided by the powers of 2 and 10 that make
// it a P-digit integer, rounded half to even. 15 digits read back for most
// doubles a person writes; 17 always do.
#include "exact_text.h"

#include <cstdint>
#include <cstring>

#include "cp1252_table.h"
#include "number_text.h"

namespace fictif::kit {
namespace {

// A non-negative integer of up to kWords 32-bit words, lowest first.
constexpr int kWords = 40;
struct Big {
    std::uint32_t word[kWords] = {};
    int size = 0;  // words in use; the highest is non-zero

    void trim()
    {
        while (size > 0 && word[size - 1] == 0) --size;
    }
    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (int i = 0; i < size; ++i) {
            const std::uint64_t product = static_cast<std::uint64_t>(word[i]) * factor + carry;
            word[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0 && size < kWords) word[size++] = static_cast<std::uint32_t>(carry);
    }
    // Divides by `divisor`, returning the remainder.
    std::uint32_t divide(std::uint32_t divisor)
    {
        std::uint64_t remainder = 0;
        for (int i = size - 1; i >= 0; --i) {
            const std::uint64_t part = remainder << 32 | word[i];
            word[i] = static_cast<std::uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        trim();
        return static_cast<std::uint32_t>(remainder);
    }
    // Shifts left by `bits`.
    void shift_left(int bits)
    {
        const int words = bits / 32, rest = bits % 32;
        int top = size + words + 1;
        if (top > kWords) top = kWords;
        for (int i = top - 1; i >= 0; --i) {
            const int from = i - words;
            std::uint64_t part = 0;
            if (from >= 0 && from < size) part = static_cast<std::uint64_t>(word[from]) << rest;
            if (rest != 0 && from - 1 >= 0 && from - 1 < size) part |= word[from - 1] >> (32 - rest);
            word[i] = static_cast<std::uint32_t>(part);
        }
        size = top;
        trim();
    }
    // Shifts right by `bits`; whether a bit that fell off was set.
    bool shift_right(int bits)
    {
        bool lost = false;
        const int words = bits / 32, rest = bits % 32;
        for (int i = 0; i < words && i < size; ++i) lost = lost || word[i] != 0;
        if (rest != 0 && words < size) lost = lost || (word[words] & ((1u << rest) - 1)) != 0;
        for (int i = 0; i < size; ++i) {
            const int from = i + words;
            std::uint64_t part = from < size ? word[from] >> rest : 0;
            if (rest != 0 && from + 1 < size) part |= static_cast<std::uint64_t>(word[from + 1]) << (32 - rest);
            word[i] = static_cast<std::uint32_t>(part);
        }
        size = size > words ? size - words : 0;
        trim();
        return lost;
    }
    std::uint64_t low64() const
    {
        return (size > 1 ? static_cast<std::uint64_t>(word[1]) << 32 : 0) | (size > 0 ? word[0] : 0);
    }
};

constexpr std::uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
    1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
    1000000000000000, 10000000000000000, 100000000000000000, 1000000000000000000};

// round(m * 2^e * 10^s), half to even, for a result below 10^18.
std::uint64_t scaled(std::uint64_t m, int e, int s)
{
    Big n;
    n.word[0] = static_cast<std::uint32_t>(m);
    n.word[1] = static_cast<std::uint32_t>(m >> 32);
    n.size = 2;
    n.trim();
    for (int t = s; t > 0; t -= 9) n.multiply(static_cast<std::uint32_t>(kPowersOfTen[t > 9 ? 9 : t]));
    if (e > 0) n.shift_left(e);
    // Then divided by 2^-e and 10^-s, all but the last bit or digit, noting
    // whether anything below was lost, and rounded on that last one.
    bool sticky = false;
    unsigned last = 0, half = 0;
    if (s < 0) {
        if (e < 0) sticky = n.shift_right(-e);
        int t = -s;
        while (t > 1) {
            const int step = t - 1 > 9 ? 9 : t - 1;
            sticky = n.divide(static_cast<std::uint32_t>(kPowersOfTen[step])) != 0 || sticky;
            t -= step;
        }
        last = n.divide(10);
        half = 5;
    } else if (e < 0) {
        sticky = n.shift_right(-e - 1);
        last = n.word[0] & 1;
        n.shift_right(1);
        half = 1;
    }
    std::uint64_t result = n.low64();
    if (half != 0 && (last > half || (last == half && (sticky || (result & 1) != 0)))) ++result;
    return result;
}

// floor(log10(2^x)) for |x| up to 1650.
int floor_log10_pow2(int x) { return (x * 78913) >> 18; }  // an arithmetic shift: floor for negative x too

// The P-digit decimal of m * 2^e (m > 0): digits as an integer, and the
// decimal exponent of its first digit.
void decimal_of(std::uint64_t m, int e, int p, std::uint64_t& digits, int& exponent)
{
    int bits = 0;
    for (std::uint64_t t = m; t != 0; t >>= 1) ++bits;
    int k = floor_log10_pow2(e + bits - 1);  // the value is at least 10^k, maybe 10^(k+1)
    for (;;) {
        digits = scaled(m, e, p - 1 - k);
        if (digits >= kPowersOfTen[p]) {
            ++k;  // the estimate was one low
            continue;
        }
        break;
    }
    exponent = k;
    if (digits == kPowersOfTen[p]) {  // rounded up to the next power of ten
        digits = kPowersOfTen[p - 1];
        ++exponent;
    }
}

void put_digits(LineText& out, std::uint64_t digits, int p, int exponent)
{
    char text[20];
    for (int i = p - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    int last = p - 1;
    while (last > 0 && text[last] == '0') --last;
    if (exponent >= -5 && exponent < 17) {
        if (exponent < 0) {
            out.put("0.");
            for (int i = -1; i > exponent; --i) out.put('0');
            for (int i = 0; i <= last; ++i) out.put(text[i]);
        } else {
            for (int i = 0; i <= exponent; ++i) out.put(i <= last ? text[i] : '0');
            if (last > exponent) {
                out.put('.');
                for (int i = exponent + 1; i <= last; ++i) out.put(text[i]);
            }
        }
        return;
    }
    out.put(text[0]);
    if (last > 0) {
        out.put('.');
        for (int i = 1; i <= last; ++i) out.put(text[i]);
    }
    out.put(exponent < 0 ? "e-" : "e+");
    put_integer(out, exponent < 0 ? -exponent : exponent);
}

constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kQuietNan = 0x7FF8000000000000;

std::uint64_t bits_of(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

void put_exact_number(LineText& out, double value)
{
    const std::uint64_t bits = bits_of(value);
    const bool negative = bits >> 63;
    const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
    const std::uint64_t fraction = bits & kFraction;
    if (biased == 0x7FF) {
        if (negative) out.put('-');
        if (fraction == 0) {
            out.put("inf");
        } else if ((bits & ~(std::uint64_t{1} << 63)) == kQuietNan) {
            out.put("nan");
        } else {
            out.put("nan(0x");
            bool started = false;
            for (int shift = 48; shift >= 0; shift -= 4) {
                const auto nibble = static_cast<unsigned>(fraction >> shift & 0xF);
                if (nibble != 0 || started || shift == 0) {
                    out.put("0123456789abcdef"[nibble]);
                    started = true;
                }
            }
            out.put(')');
        }
        return;
    }
    if (negative) out.put('-');
    if (biased == 0 && fraction == 0) {
        out.put('0');
        return;
    }
    const std::uint64_t m = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int e = (biased == 0 ? 1 : biased) - 1075;
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    // A normal double whose shortest digits number 15 or fewer is its 15
    // digits rounded, less trailing zeros; a subnormal has fewer bits, and
    // its shortest digits are looked for from one up.
    for (int p = biased == 0 ? 1 : 15; p <= 17; ++p) {
        std::uint64_t digits;
        int exponent;
        decimal_of(m, e, p, digits, exponent);
        char text[40];
        LineText candidate{text, sizeof text};
        put_digits(candidate, digits, p, exponent);
        text[candidate.size] = '\0';
        double back;
        parse_number_text(text, back);
        if (p == 17 || bits_of(back) == magnitude) {
            out.put(std::string_view(text, candidate.size));
            return;
        }
    }
}

bool read_exact_number(std::string_view text, double& value)
{
    char copy[64];
    if (text.empty() || text.size() >= sizeof copy) return false;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    const bool negative = copy[0] == '-';
    const char* rest = copy + (negative ? 1 : 0);
    if (std::strncmp(rest, "nan(0x", 6) == 0) {
        std::uint64_t fraction = 0;
        const char* p = rest + 6;
        int digits = 0;
        for (; *p && *p != ')'; ++p, ++digits) {
            const char c = *p;
            const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (nibble < 0 || digits >= 13) return false;
            fraction = fraction << 4 | static_cast<unsigned>(nibble);
        }
        if (*p != ')' || p[1] != '\0' || digits == 0 || fraction == 0 || fraction > kFraction) return false;
        const std::uint64_t bits = (negative ? std::uint64_t{1} << 63 : 0) | 0x7FF0000000000000 | fraction;
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }
    // Every other form is one that the kit's reader reads exactly; it must
    // read the whole text.
    for (const char* p = rest; *p; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == '+' || c == '-' || c == 'i' || c == 'n' ||
              c == 'f' || c == 'a')) {
            return false;
        }
    }
    if (*rest == '\0') return false;
    parse_number_text(copy, value);
    return true;
}

namespace {

std::uint32_t unicode_of(unsigned char byte) { return cp1252_code_point(byte); }

void put_hex_byte(LineText& out, unsigned char byte)
{
    out.put("\\x");
    out.put("0123456789abcdef"[byte >> 4]);
    out.put("0123456789abcdef"[byte & 0xF]);
}

}  // namespace

void put_quoted_text(LineText& out, const char* text, std::size_t limit)
{
    if (!text) {
        out.put("null");
        return;
    }
    out.put('\'');
    std::size_t i = 0;
    for (; text[i] != '\0' && i < limit; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\\') {
            out.put("\\\\");
        } else if (byte >= 0x20 && byte < 0x7F) {
            out.put(static_cast<char>(byte));
        } else if (byte < 0x80 || unicode_of(byte) == 0) {
            put_hex_byte(out, byte);
        } else {
            const std::uint32_t u = unicode_of(byte);
            if (u < 0x800) {
                out.put(static_cast<char>(0xC0 | u >> 6));
            } else {
                out.put(static_cast<char>(0xE0 | u >> 12));
                out.put(static_cast<char>(0x80 | (u >> 6 & 0x3F)));
            }
            out.put(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    out.put('\'');
    if (text[i] != '\0') out.put("...");
}

bool read_quoted_text(std::string_view quoted, char* out, std::size_t capacity, bool& is_null)
{
    is_null = quoted == "null";
    if (is_null) {
        if (capacity == 0) return false;
        out[0] = '\0';
        return true;
    }
    if (quoted.size() < 2 || quoted.front() != '\'' || quoted.back() != '\'') return false;
    std::size_t n = 0;
    const auto put = [&](unsigned char byte) {
        if (n + 1 >= capacity) return false;
        out[n++] = static_cast<char>(byte);
        return true;
    };
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    for (std::size_t i = 0; i < inner.size();) {
        const auto c = static_cast<unsigned char>(inner[i]);
        if (c == '\\') {
            if (i + 1 < inner.size() && inner[i + 1] == '\\') {
                if (!put('\\')) return false;
                i += 2;
                continue;
            }
            if (i + 3 < inner.size() && inner[i + 1] == 'x') {
                unsigned value = 0;
                for (int k = 2; k <= 3; ++k) {
                    const char h = inner[i + static_cast<std::size_t>(k)];
                    const int nibble = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
                    if (nibble < 0) return false;
                    value = value << 4 | static_cast<unsigned>(nibble);
                }
                if (!put(static_cast<unsigned char>(value))) return false;
                i += 4;
                continue;
            }
            return false;
        }
        if (c < 0x80) {
            if (!put(c)) return false;
            ++i;
            continue;
        }
        // UTF-8 of a Windows-1252 character: two or three bytes.
        std::uint32_t u;
        std::size_t length;
        if ((c & 0xE0) == 0xC0 && i + 1 < inner.size()) {
            u = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(inner[i + 1]) & 0x3Fu);
            length = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < inner.size()) {
            u = (c & 0x0Fu) << 12 | (static_cast<unsigned char>(inner[i + 1]) & 0x3Fu) << 6 |
                (static_cast<unsigned char>(inner[i + 2]) & 0x3Fu);
            length = 3;
        } else {
            return false;
        }
        const unsigned char byte = u >= 0x80 ? cp1252_byte_of(u) : 0;  // an ASCII one would have been written as it is
        if (byte == 0 || !put(byte)) return false;
        i += length;
    }
    out[n] = '\0';
    return true;
}

}  // namespace fictif::kit
