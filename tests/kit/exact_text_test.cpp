// The trace's exact forms: every double written reads back to its bits, in
// no more digits than the shortest form needs (more only for a few that sit
// where the shortest form is not the nearest), and every Windows-1252 text
// reads back byte for byte from UTF-8 and escapes.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "exact_text.h"

namespace {

using fictif::kit::LineText;

std::string written(double value)
{
    char text[80];
    LineText out{text, sizeof text};
    fictif::kit::put_exact_number(out, value);
    return std::string(text, out.size);
}

// Counts from the first nonzero digit to the last, stopping at the exponent: "-0.00120e+05"
// gathers 000120 and gives 2, and "1e+300" gives 1.
int significant_digits(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (c == 'e') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    // Zeros at either end only place the decimal point. A text of zeros alone counts as one digit,
    // so "0" matches the shortest scientific form, "0e+00".
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 1;
    const auto last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

// The ASSERT macros leave only this function, so a caller's loop goes on to its next value after a
// failure.
void expect_exact(double value)
{
    const std::string text = written(value);
    double back = 0;
    ASSERT_TRUE(fictif::kit::read_exact_number(text, back)) << text;
    // Comparing bits catches a lost sign on zero, which == would let through since -0.0 == 0.0.
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
    if (std::isfinite(value)) {
        char shortest[64];
        // Without a precision, to_chars gives the fewest digits that read back to the same double.
        // It writes no terminator, hence the string built up to its end pointer.
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        const int need = significant_digits(std::string(shortest, end));
        const int have = significant_digits(text);
        // At most two digits more, and only past the 15 that always suffice
        // for the nearest form.
        ASSERT_TRUE(have == need || (have > 15 && have <= 17)) << text << " against " << std::string(shortest, end);
    }
}

TEST(ExactNumber, EdgeValuesReadBackToTheirBits)
{
    // Among these are the largest double, the smallest normal and subnormal ones, and integers at
    // the limits of precision: 9007199254740993 is 2^53 + 1, which the compiler already rounds to
    // 2^53, and 16777217 is 2^24 + 1, which a float could not hold.
    const double edges[] = {0.0, -0.0, 0.1, 2.5, -777.0, 3.33, 6.66, -7151120547.84, 123456789.0, 1e15, 1e16,
                            1e17, 9007199254740993.0, 1e22, 1e23, 1e300, 1.7976931348623157e308, 2.2250738585072014e-308,
                            2.2250738585072009e-308, 5e-324, 1e-320, 0.3, 1.0 / 3.0, 100.0, 0.001, 0.00001, 1e-5,
                            123456.7890123, 16777217.0, std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double value : edges) {
        expect_exact(value);
        expect_exact(-value);
    }
    EXPECT_EQ(written(0.1), "0.1");
    EXPECT_EQ(written(2.5), "2.5");
    EXPECT_EQ(written(-777.0), "-777");
    EXPECT_EQ(written(5e-324), "5e-324");
    EXPECT_EQ(written(1e300), "1e+300");
    EXPECT_EQ(written(-0.0), "-0");
}

TEST(ExactNumber, NansKeepSignAndPayload)
{
    // Quiet and signalling NaNs of both signs, with several payloads. They are compared as bits
    // because a NaN never equals itself.
    const std::uint64_t nans[] = {0x7FF8000000000000, 0xFFF8000000000000, 0x7FF0000000000001, 0xFFF4000000000000,
                                  0x7FFFFFFFFFFFFFFF, 0x7FF8000000000123};
    for (std::uint64_t bits : nans) {
        const double value = std::bit_cast<double>(bits);
        const std::string text = written(value);
        double back = 0;
        ASSERT_TRUE(fictif::kit::read_exact_number(text, back)) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back), bits) << text;
    }
    // A quiet NaN with no further payload is written bare, with its sign; a signalling one shows
    // its payload in hexadecimal.
    EXPECT_EQ(written(std::bit_cast<double>(std::uint64_t{0xFFF8000000000000})), "-nan");
    EXPECT_EQ(written(std::bit_cast<double>(std::uint64_t{0x7FF0000000000001})), "nan(0x1)");
}

TEST(ExactNumber, RandomBitPatternsReadBack)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20270101);
    for (int i = 0; i < 200000; ++i) {
        const double value = std::bit_cast<double>(random());
        if (std::isnan(value)) continue;
        expect_exact(value);
    }
    // Doubles a person writes: short decimals of every size.
    for (int i = 0; i < 50000; ++i) {
        // A whole number up to 99999 scaled by 10^-20 to 10^19. The cast to int comes before the
        // subtraction, which would wrap around in unsigned arithmetic.
        const double value = static_cast<double>(random() % 100000) * std::pow(10.0, static_cast<int>(random() % 40) - 20);
        expect_exact(value);
    }
}

TEST(ExactNumber, OtherTextIsRefused)
{
    double value = 0;
    // The whole text must be a number: a decimal comma, a trailing space, or a NaN payload that is
    // empty or not hexadecimal refuses it.
    for (const char* text : {"", "abc", "1,5", "0x10", "nan(0x)", "nan(0xg)", "1 "}) {
        EXPECT_FALSE(fictif::kit::read_exact_number(text, value)) << text;
    }
}

bool valid_utf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the length: 0x41 gives 1, 0xC3 gives 2, 0xE2 gives 3.
        // Three bytes are enough for any Windows-1252 character; a stray continuation byte gives
        // 0.
        const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
        // Refusing a sequence cut short here also keeps the loop below inside the string.
        if (n == 0 || i + n > s.size()) return false;
        for (std::size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

TEST(QuotedText, EveryByteReadsBackFromUtf8)
{
    std::string all;
    // Zero is left out because it would end the C string.
    for (int byte = 1; byte < 256; ++byte) all += static_cast<char>(byte);
    char line[2000];
    LineText out{line, sizeof line};
    fictif::kit::put_quoted_text(out, all.c_str(), all.size());
    const std::string quoted(line, out.size);
    EXPECT_TRUE(valid_utf8(quoted));
    char back[300];
    // Starts true so that the check below proves the call cleared it.
    bool is_null = true;
    ASSERT_TRUE(fictif::kit::read_quoted_text(quoted, back, sizeof back, is_null)) << quoted;
    EXPECT_FALSE(is_null);
    EXPECT_EQ(std::string(back), all);
}

TEST(QuotedText, FormsOfTheTable)
{
    struct Case {
        const char* text;
        std::size_t limit;
        const char* quoted;
    };
    // Literals are split after some hexadecimal escapes because an escape takes in every hex digit
    // that follows: "\xE9e" would be a single escape. Byte 0x81 has no Windows-1252 character and
    // so is written as an escape, while 0x80 becomes the euro sign in UTF-8.
    const Case cases[] = {
        {"entr\xE9" "e", 64, "'entr\xC3\xA9" "e'"},
        {"a\\b", 64, "'a\\\\b'"},
        {"\t\x81\x7F", 64, "'\\x09\\x81\\x7f'"},
        {"\x80 \x9F", 64, "'\xE2\x82\xAC \xC5\xB8'"},
        {"", 64, "''"},
        {"abcdef", 3, "'abc'..."},
        {nullptr, 64, "null"},
    };
    for (const Case& c : cases) {
        char line[200];
        LineText out{line, sizeof line};
        fictif::kit::put_quoted_text(out, c.text, c.limit);
        EXPECT_EQ(std::string(line, out.size), c.quoted);
    }
    char back[16];
    bool is_null = false;
    EXPECT_TRUE(fictif::kit::read_quoted_text("null", back, sizeof back, is_null));
    EXPECT_TRUE(is_null);
    // A text marked as cut cannot be read back. Missing quotes, an unknown escape, a single hex
    // digit and a UTF-8 sequence broken off by the closing quote are refused too.
    for (const char* bad : {"'abc'...", "abc", "'\\q'", "'\\x4'", "'\xC3'", "'\xE2\x82'"}) {
        EXPECT_FALSE(fictif::kit::read_quoted_text(bad, back, sizeof back, is_null)) << bad;
    }
}

}  // namespace
