// Writes the differential corpus: texts of every shape the text flavour may
// be given, each with glibc's answer. Deterministic: the same file each run.
//   make_text_corpus <output file> [number of cases]
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "corpus_file.h"
#include "text_oracle.h"

namespace {

using fictif::test::CorpusCase;

// Makes one random text per call of next(). All choices draw from one generator, so adding,
// dropping or reordering a draw changes every text after it.
class TextMaker {
public:
    explicit TextMaker(std::uint64_t seed) : random_(seed) {}

    std::string next()
    {
        // Twelve slots weigh the shapes: plain decimals hold three, and slots 7 and 11 give
        // decimals that carry a tail always or half the time.
        switch (pick(12)) {
        case 0: case 1: case 2: return decorate(random_decimal());
        case 3: return decorate(near_float_boundary());
        case 4: return decorate(near_double_halfway());
        case 5: return decorate(hexadecimal()) + (chance(3) ? garbage() : "");
        case 6: return decorate(special_name());
        case 7: return random_decimal() + garbage();
        case 8: return junk();
        case 9: return decorate(extreme());
        case 10: return decorate(small_integer());
        default: return decorate(random_decimal()) + (chance(2) ? garbage() : "");
        }
    }

private:
    // The standard fixes this engine's output for a given seed. The plain modulo in pick() keeps
    // that, where the library distributions may differ between implementations.
    std::mt19937_64 random_;

    std::uint64_t pick(std::uint64_t n) { return random_() % n; }
    bool chance(std::uint64_t one_in) { return pick(one_in) == 0; }
    char digit() { return static_cast<char>('0' + pick(10)); }

    std::string digits(std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += digit();
        return s;
    }

    // Leading white space and a sign, sometimes.
    std::string decorate(const std::string& number)
    {
        // The six characters strtod skips as white space in the C locale. The sign is added after
        // them, because strtod accepts no space between sign and digits.
        static const char spaces[] = " \t\n\v\f\r";
        std::string s;
        if (chance(4)) {
            for (std::uint64_t n = 1 + pick(3); n; --n) s += spaces[pick(6)];
        }
        if (chance(3)) s += chance(2) ? '-' : '+';
        return s + number;
    }

    // 1 to 40 significant digits, a point anywhere, an exponent across the
    // whole double range and beyond.
    std::string random_decimal()
    {
        const std::size_t n = 1 + pick(40);
        std::string mantissa = digits(n);
        // A leading zero would cost a significant digit, so it is replaced, except in the
        // one-digit text "0".
        if (mantissa[0] == '0' && n > 1) mantissa[0] = static_cast<char>('1' + pick(9));
        // The position runs from 0 to n, so "12" can become ".12", "1.2" or "12.".
        if (chance(2)) mantissa.insert(pick(n + 1), ".");
        // The mantissa may already hold a point: "1.2" then becomes "0.1.2", of which strtod reads
        // just 0.1.
        if (chance(5)) mantissa = (chance(2) ? "0." : "0.000") + mantissa;
        if (chance(4)) return mantissa;
        // From -380 to 379, past both ends of the double range even before the mantissa's length
        // shifts the value.
        const long exponent = static_cast<long>(pick(760)) - 380;
        std::string e = chance(2) ? "e" : "E";
        if (exponent >= 0 && chance(3)) e += '+';
        return mantissa + e + std::to_string(exponent);
    }

    // A value at, or just off, the midpoint of two adjacent floats: where
    // narrowing the parsed double decides between them.
    std::string near_float_boundary()
    {
        float f;
        do {
            // The mask clears the sign, which decorate() may add later. FLT_MAX is drawn again
            // because the next float above it is infinity, which has no midpoint.
            const std::uint32_t bits = static_cast<std::uint32_t>(random_()) & 0x7FFFFFFFu;
            std::memcpy(&f, &bits, sizeof f);
        } while (!std::isfinite(f) || f == FLT_MAX);
        // The midpoint of two adjacent floats needs one bit more than a float holds, so a double
        // has it exactly. Half the cases keep it, and the rest step one double up or down.
        const double mid = (static_cast<double>(f) + static_cast<double>(std::nextafter(f, INFINITY))) / 2;
        const double d = chance(2) ? mid : std::nextafter(mid, chance(2) ? INFINITY : 0.0);
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%.*e", static_cast<int>(8 + pick(30)), d);
        return buffer;
    }

    // A text close to the midpoint of two adjacent doubles, written with
    // many digits: the hard cases of correct rounding.
    std::string near_double_halfway()
    {
        double d;
        do {
            const std::uint64_t bits = random_() & 0x7FFFFFFFFFFFFFFFull;
            std::memcpy(&d, &bits, sizeof d);
        } while (!std::isfinite(d) || d == DBL_MAX);
        // The midpoint needs 54 significant bits, one more than a double has; the x87 long double
        // has 64.
        const long double mid = (static_cast<long double>(d) + std::nextafter(d, INFINITY)) / 2;  // exact
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%.*Le", static_cast<int>(15 + pick(45)), mid);
        return buffer;
    }

    std::string hexadecimal()
    {
        static const char hex[] = "0123456789abcdefABCDEF";
        std::string s = chance(4) ? "0X" : "0x";
        // The count can be 0, which leaves a bare "0x", and goes up to 17 digits, or 68 bits, more
        // than a double's 53, so rounding is exercised too.
        for (std::uint64_t n = pick(18); n; --n) s += hex[pick(22)];
        if (chance(2)) {
            s += '.';
            for (std::uint64_t n = pick(16); n; --n) s += hex[pick(22)];
        }
        if (chance(4) == false) {
            s += chance(4) ? 'P' : 'p';
            if (chance(2)) s += chance(2) ? '-' : '+';
            // Mostly small exponents, but a third of them reach up to 2199, far enough to overflow
            // or underflow a double.
            s += std::to_string(pick(chance(3) ? 2200 : 40));
        }
        return s;
    }

    std::string special_name()
    {
        // Whole names, cut-off ones and odd nan payloads. strtod takes the longest valid start:
        // "infin" reads as inf, while "in" is no number.
        static const char* const names[] = {
            "inf", "infinity", "infin", "in", "i", "infinityx", "nan", "na", "nan(", "nan()",
            "nan(abc_12)", "nan(-)", "nan(0x7)", "nan(123", "nanx", "infinit", "nan(_)", "nan (1)",
            "nan(123)", "nan(0x7ffffffffffff)", "nan(0x8000000000000)", "nan(0777)", "nan(08)", "nan(0x)",
            "nan(99999999999999999999999)", "nan(0XABCdef)", "nan(1_)", "nan(0x1g)", "nan(0)",
        };
        std::string s = names[pick(sizeof names / sizeof names[0])];
        // Each letter may change case on its own, giving texts such as "iNf", which strtod accepts
        // as well.
        for (char& c : s)
            if (std::isalpha(static_cast<unsigned char>(c)) && chance(2)) c = static_cast<char>(std::toupper(c));
        return s;
    }

    std::string garbage()
    {
        // Mostly tails where the number must end early: "1" with "e+" is still 1. Some extend it
        // instead, as "p3" does after a hexadecimal number without an exponent.
        static const char* const tails[] = {
            "e", "e+", "e-", "e+x", ".", "..2", ",5", "x", " 1", "e5.5", "E", "p3", "f", "\xE9", "%", "e99999999999999999999",
            "e+-5", "e-+2", "e--1", "p+-3", "p-+3", "P+", "p",
        };
        return tails[pick(sizeof tails / sizeof tails[0])];
    }

    std::string junk()
    {
        static const char* const fixed[] = {"", ".", "-", "+", "e5", "abc", ".e1", "--1", "+-1", "-+1", " ", "0x", "0xg", "0x.", "0x.p1", "+.", "-.e"};
        if (chance(2)) return fixed[pick(sizeof fixed / sizeof fixed[0])];
        std::string s;
        // Bytes 1 to 255, so never a NUL, which would end the text early for a C string reader.
        for (std::uint64_t n = 1 + pick(20); n; --n) s += static_cast<char>(1 + pick(255));
        return s;
    }

    std::string extreme()
    {
        // Values at the edges of double and float, and rounding cases for "%f". 0.0078125 and
        // 0.0234375 are exact in binary and tie at the sixth decimal, so they print to even:
        // 0.007812 and 0.023438.
        static const char* const values[] = {
            "1e309", "1e-330", "2.4703282292062327e-324", "2.4703282292062328e-324", "4.9406564584124654e-324",
            "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308", "2.2250738585072011e-308",
            "2.2250738585072014e-308", "3.4028234663852886e38", "3.4028235677973366e38", "3.4028235677973362e38",
            "1.4012984643248171e-45", "7.006492321624085e-46", "7.006492321624086e-46", "1e24", "1e23",
            "340282356779733661637539395458142568448", "0.0000005", "0.0000015", "0.0078125", "0.0234375",
        };
        if (chance(3)) {
            // Long runs of zeros with an exponent that may undo them: 1 and 310 zeros overflows,
            // but with e-20 it is 1e290, so range can be judged only after the exponent.
            std::string s = chance(2) ? "1" + std::string(300 + pick(200), '0') : "0." + std::string(300 + pick(100), '0') + "1";
            return s + (chance(2) ? "" : "e" + std::to_string(static_cast<long>(pick(40)) - 20));
        }
        return values[pick(sizeof values / sizeof values[0])];
    }

    // From -20000000 to 19999999, passing 2^24 = 16777216, beyond which a float cannot hold every
    // integer. A sign from decorate() can give "+-5", which is no number.
    std::string small_integer() { return std::to_string(static_cast<long>(pick(40000000)) - 20000000); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: make_text_corpus <output file> [number of cases]\n";
        return 2;
    }
    const long count = argc > 2 ? std::atol(argv[2]) : 1000000;
    const std::filesystem::path path(argv[1]);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps each line end a single newline byte on every platform.
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 2;
    }
    TextMaker maker(20121302);
    for (long i = 0; i < count; ++i) {
        std::string text = maker.next();
        // Without a NUL, find() gives npos and substr() keeps the whole text.
        text = text.substr(0, text.find('\0'));
        const auto answer = fictif::test::oracle_answer(text);
        CorpusCase c;
        c.text = text;
        // Copying the bits keeps the sign of zero and the payload of a NaN, which a decimal text
        // could lose.
        std::memcpy(&c.parsed_bits, &answer.parsed, sizeof c.parsed_bits);
        c.value_text = answer.value_text;
        c.relay_text = answer.relay_text;
        out << fictif::test::format_case(c) << "\n";
    }
    // Flushing here brings out a failed buffered write, such as on a full disk, before success is
    // reported.
    if (!out.flush()) {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }
    std::cout << "wrote " << count << " cases to " << argv[1] << "\n";
    return 0;
}
