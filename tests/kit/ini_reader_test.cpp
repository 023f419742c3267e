// The settings' INI reader and value readers: what each kind of line reads
// as, and that no text, however broken, makes it read outside its buffer
// or lose count of its lines.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ini_reader.h"
#include "settings.h"

namespace {

using fictif::kit::IniLine;
using fictif::kit::IniReader;

// A line as the test writes what it expects: kind, number, section, name,
// value or problem.
std::string described(const IniLine& line)
{
    // The line number leads because blank and comment lines yield nothing but still count: in
    // "[link]\nhost = h\n\n[ scale ]" the second section is reported as 4. On a section line, the
    // section field must already hold the new name, as in "1 [link] section link".
    const std::string head = std::to_string(line.number) + " [" + std::string(line.section) + "] ";
    switch (line.kind) {
    case IniLine::Kind::section: return head + "section " + std::string(line.name);
    // The closing full stop makes the end of the value visible: an empty value reads "key=." and a
    // blank left untrimmed would show before the stop.
    case IniLine::Kind::entry: return head + std::string(line.name) + "=" + std::string(line.value) + ".";
    case IniLine::Kind::malformed: return head + "malformed: " + line.problem;
    }
    // Reached only if kind holds none of the three values above.
    return {};
}

std::vector<std::string> read_all(std::string_view text)
{
    // The reader's views point into the text, so the text must outlive the loop; described copies
    // them into a string before the next call refills line.
    IniReader reader(text);
    IniLine line;
    std::vector<std::string> lines;
    while (reader.next(line)) lines.push_back(described(line));
    return lines;
}

TEST(IniReader, ReadsEachKindOfLine)
{
    struct Case {
        std::string_view text;
        std::vector<std::string> lines;
    };
    // A comment sign starts a comment only at the start of a line or after a blank, so "a;b#c ;d"
    // keeps "a;b#c". One \r before the line end is dropped, a second stays in the value. The text
    // with a NUL is given its length, 13, because a view made from a plain literal would stop at
    // that NUL and lose the second line.
    const Case cases[] = {
        {"", {}},
        {"\n\n  \t\n", {}},
        {"; only\n# comments\n   ; indented", {}},
        {"key=value", {"1 [] key=value."}},
        {"  key  =  two words  \t", {"1 [] key=two words."}},
        {"key = value ; a comment", {"1 [] key=value."}},
        {"key = value\t# a comment", {"1 [] key=value."}},
        {"key = a;b#c ;d", {"1 [] key=a;b#c."}},
        {"key = ; nothing", {"1 [] key=."}},
        {"key =", {"1 [] key=."}},
        {"url = a=b", {"1 [] url=a=b."}},
        {"\xEF\xBB\xBFkey = 1", {"1 [] key=1."}},
        {"a = 1\r\nb = 2\r\n", {"1 [] a=1.", "2 [] b=2."}},
        {"a = 1\r\r\n", {"1 [] a=1\r."}},
        {"[link]\nhost = h\n\n[ scale ] ; gain\ngain=2",
         {"1 [link] section link", "2 [link] host=h.", "4 [scale] section scale", "5 [scale] gain=2."}},
        {"[analog_input.0]\nx=1", {"1 [analog_input.0] section analog_input.0", "2 [analog_input.0] x=1."}},
        {"[link\nport=1", {"1 [] malformed: a section without ]", "2 [] port=1."}},
        {"[]", {"1 [] malformed: a section without a name"}},
        {"[a] b", {"1 [] malformed: text after the section's ]"}},
        {"just words", {"1 [] malformed: not key = value"}},
        {" = 3", {"1 [] malformed: no key before ="}},
        {std::string_view("a = 1\0x\nb = 2", 13), {"1 [] malformed: a NUL byte in the line", "2 [] b=2."}},
        {"caf\xC3\xA9 = \xE6\x97\xA5", {"1 [] caf\xC3\xA9=\xE6\x97\xA5."}},
    };
    // PrintToString escapes control bytes, so a failing text with \r or NUL stays readable in the
    // message.
    for (const Case& c : cases) EXPECT_EQ(read_all(c.text), c.lines) << "text: " << testing::PrintToString(std::string(c.text));
}

TEST(IniReader, ReadsValuesAsTheirTypeOnlyWhenTheWholeTextIsOne)
{
    struct IntegerCase {
        std::string_view text;
        bool reads;
        long long value;
    };
    // The limit is on digits, not on what the type holds: 999999999999999999 reads, while the next
    // integer is refused although a long long could hold it.
    const IntegerCase integers[] = {
        {"5025", true, 5025}, {"-7", true, -7}, {"+3", true, 3}, {"0", true, 0},
        {"999999999999999999", true, 999999999999999999LL}, {"-000000000000000042", true, -42},
        {"1000000000000000000", false, 0}, {"50a", false, 0}, {"", false, 0}, {"-", false, 0},
        {"1.0", false, 0}, {" 1", false, 0}, {"0x10", false, 0},
    };
    for (const auto& c : integers) {
        long long value = 0;
        EXPECT_EQ(fictif::kit::read_integer(c.text, value), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    struct NumberCase {
        std::string_view text;
        bool reads;
        double value;
    };
    // A digit is needed on at least one side of the point, and after an exponent's e. The decimal
    // mark is the point alone, and the words for non-finite values are refused.
    const NumberCase numbers[] = {
        {"2.5", true, 2.5}, {"-0.25", true, -0.25}, {"+1e3", true, 1000.0}, {".5", true, 0.5},
        {"5.", true, 5.0}, {"1E-2", true, 0.01}, {"2,5", false, 0}, {"e5", false, 0}, {"1e", false, 0},
        {"nan", false, 0}, {"inf", false, 0}, {"1.2.3", false, 0}, {"", false, 0}, {".", false, 0},
    };
    for (const auto& c : numbers) {
        double value = 0;
        EXPECT_EQ(fictif::kit::read_number(c.text, value), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    struct FlagCase {
        std::string_view text;
        bool reads;
        bool value;
    };
    const FlagCase flags[] = {
        {"on", true, true}, {"OFF", true, false}, {"true", true, true}, {"No", true, false},
        {"1", true, true}, {"0", true, false}, {"maybe", false, false}, {"", false, false}, {"onn", false, false},
    };
    for (const auto& c : flags) {
        // Starts as the opposite of the expected value, so a reader that returns true without
        // writing fails: for "OFF" it starts true and must become false.
        bool value = !c.value;
        EXPECT_EQ(fictif::kit::read_flag(c.text, value), c.reads) << c.text;
        if (c.reads) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// A value outside its key's bounds is a problem and reads as the default;
// a bound is inclusive, and a key may have one bound or both.
TEST(Settings, RefusesAValueOutsideItsKeysBoundsForTheDefault)
{
    using fictif::kit::SettingKey;
    using fictif::kit::SettingType;
    // Default and bounds are given as text, in the order default, lower, upper. A bound left out
    // is not checked, so "free" accepts -1e300.
    static constexpr std::array keys{
        SettingKey{"c", "R", SettingType::number, "10000", "1", "1e9"},
        SettingKey{"c", "bits", SettingType::integer, "0", "0", "30"},
        SettingKey{"c", "noise", SettingType::number, "0", "0"},
        SettingKey{"c", "free", SettingType::number, "2"},
    };
    struct Case {
        std::string_view line;
        double value;  // what the key then reads
        std::string_view problem;
    };
    const Case cases[] = {
        {"R = 1", 1, ""}, {"R = 1e9", 1e9, ""}, {"R = 2200", 2200, ""},
        {"R = 0", 10000, "c.ini:2: R: not within 1 to 1e9: the default is used"},
        {"R = -5", 10000, "c.ini:2: R: not within 1 to 1e9: the default is used"},
        {"R = 2e9", 10000, "c.ini:2: R: not within 1 to 1e9: the default is used"},
        {"bits = 30", 30, ""}, {"bits = 31", 0, "c.ini:2: bits: not within 0 to 30: the default is used"},
        {"noise = 0.01", 0.01, ""}, {"noise = -0.01", 0, "c.ini:2: noise: below 0: the default is used"},
        {"free = -1e300", -1e300, ""},
    };
    for (const Case& c : cases) {
        const std::string text = "[c]\n" + std::string(c.line);
        const auto settings = std::make_unique<fictif::kit::Settings>(text, "c.ini", keys);
        // The key is what precedes the first space, "bits" for "bits = 31", so each case needs a
        // space before its equals sign.
        const std::string_view key = c.line.substr(0, c.line.find(' '));
        // number also reads the integer key "bits", so one call serves every case.
        EXPECT_EQ(settings->number("c", key), c.value) << c.line;
        EXPECT_EQ(std::string_view(settings->problems()), c.problem) << c.line;
    }
}

// A bounded run of random texts made of the bytes INI text is made of:
// every view the reader gives lies inside the text, holds no line end and
// is trimmed, and line numbers only grow; the settings read from it keep
// their problems terminated and bounded.
TEST(IniReader, NoTextMakesItReadOutsideItsBufferOrLoseItsLines)
{
    // The line end appears twice, so it is drawn twice as often as the other single bytes.
    const char alphabet[] = "[]=;# \t\r\n\nab.1\xEF\xBB\xBF\0";
    // A fixed seed gives the same texts on every run, so a failure can be repeated. It must not be
    // zero: shifts and exclusive ors would keep it zero for ever.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto random = [&state]() {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return state;
    };
    static constexpr auto keys = fictif::kit::keys(fictif::kit::link_keys("a"));
    for (int round = 0; round < 20000; ++round) {
        std::string text(static_cast<std::size_t>(random() % 120), ' ');
        // The size less one leaves out the literal's own terminator but keeps the explicit \0, so
        // NUL bytes are drawn too.
        for (char& c : text) c = alphabet[static_cast<std::size_t>(random() % (sizeof alphabet - 1))];
        const auto inside = [&](std::string_view view) {
            // An empty view passes wherever it points, since it may have no data pointer at all.
            return view.empty() || (view.data() >= text.data() && view.data() + view.size() <= text.data() + text.size());
        };
        IniReader reader(text);
        IniLine line;
        int last = 0;
        while (reader.next(line)) {
            // Strictly greater from 0: numbers start at 1 or more and no line is reported twice.
            ASSERT_GT(line.number, last);
            last = line.number;
            for (const std::string_view view : {line.section, line.name, line.value}) {
                ASSERT_TRUE(inside(view));
                ASSERT_EQ(view.find('\n'), std::string_view::npos);
                // front and back are undefined on an empty view.
                if (!view.empty()) {
                    ASSERT_NE(view.front(), ' ');
                    ASSERT_NE(view.back(), ' ');
                }
            }
            // described appends problem for a malformed line, so it must not be null there; for
            // the other kinds it must be reset, since the same line object is reused.
            ASSERT_EQ(line.kind == IniLine::Kind::malformed, line.problem != nullptr);
        }
        const auto settings = std::make_unique<fictif::kit::Settings>(text, "random.ini", keys);
        ASSERT_LT(std::string_view(settings->problems()).size(), 512u);
        // Entry values are views into the text rather than copies, so the text must outlive the
        // settings.
        for (const auto& entry : settings->entries()) ASSERT_TRUE(inside(entry.value));
    }
}

}  // namespace
