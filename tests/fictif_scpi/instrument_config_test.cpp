// What the text-protocol driver makes of its settings file, and of its
// instrument's answers: each fault of a file named by its line, and the
// SCPI numbers, units and words an answer may hold.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "instrument_config.h"
#include "link.h"
#include "settings.h"

namespace {

using scpi_device::ChannelKind;
using scpi_device::InstrumentConfig;

InstrumentConfig read(const std::string& text)
{
    static std::string kept;  // the settings read in place
    kept = text;
    const fictif::kit::Settings settings(kept, "qi2.ini", scpi_device::kInstrumentKeys);
    InstrumentConfig config = scpi_device::read_instrument_config(settings);
    if (*settings.problems()) config.problems.insert(config.problems.begin(), settings.problems());
    return config;
}

std::string all_problems(const InstrumentConfig& c)
{
    std::string text;
    for (const std::string& p : c.problems) text.append(p).append("\n");
    return text;
}

TEST(InstrumentConfig, ReadsEachKindWithItsDefaults)
{
    const InstrumentConfig c = read(
        "[device]\nhost = bench\nport = 5026\ntransport = TCP\nterminator = \\r\\n\nfirst_answer_ms = 900\n"
        "commands_per_connection = 50\n"
        "[analog_input.0]\nread = MEAS? {channel1}\nscale = 2\n"
        "[analog_input.1]\nname = courant\nread = CURR?\nread_raw = RAW?\n"
        "[analog_output.0]\nset = VOUT {value}\nread = VOUT?\nanswer = OK\nmin = 0\nmax = 5\n"
        "[binary_input.0]\nread = DIG?\n"
        "[relay.0]\nset = RLY {state}\non = CLOSED\noff = OPEN, 0\n");
    ASSERT_EQ(all_problems(c), "");
    EXPECT_STREQ(c.link.host, "bench");
    EXPECT_EQ(c.link.port, 5026);
    EXPECT_STREQ(c.link.terminator, "\r\n");
    EXPECT_EQ(c.link.timeout_ms, 300);
    EXPECT_EQ(c.link.first_answer_ms, 900);
    EXPECT_EQ(c.link.commands_per_connection, 50);
    EXPECT_STREQ(c.link.serial, "");
    ASSERT_EQ(c.of(ChannelKind::analog_input).size(), 2u);
    EXPECT_EQ(c.of(ChannelKind::analog_input)[0].name, "analog_input.0");
    EXPECT_EQ(c.of(ChannelKind::analog_input)[0].scale, 2);
    EXPECT_EQ(c.of(ChannelKind::analog_input)[0].resolution, 0.001);
    EXPECT_EQ(c.of(ChannelKind::analog_input)[1].read_raw, "RAW?");
    const auto& out = c.of(ChannelKind::analog_output)[0];
    EXPECT_EQ(out.answer, "OK");
    EXPECT_EQ(out.min, 0);
    EXPECT_EQ(out.max, 5);
    EXPECT_EQ(c.of(ChannelKind::binary_input)[0].on, "1, ON, HIGH");
    const auto& relay = c.of(ChannelKind::relay)[0];
    EXPECT_EQ(relay.answer, "");  // none
    EXPECT_EQ(relay.read, "");
    EXPECT_EQ(relay.off, "OPEN, 0");
}

TEST(InstrumentConfig, NamesEachFaultByItsLine)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"[analog_input.0]\nname = x\n", "qi2.ini:2: read: missing in [analog_input.0]"},
        {"[analog_output.0]\nread = V?\n", "qi2.ini:2: set: missing in [analog_output.0]"},
        {"[relay.0]\nset = R\non = ,\n", "qi2.ini:3: on: no word in [relay.0]"},
        {"[analog_output.0]\nset = V\nmin = 3\nmax = 1\n", "qi2.ini:4: max: below min in [analog_output.0]"},
        {"[analog_input.0]\nread = M?\nresolution = 0\n", "qi2.ini:3: resolution: must be above 0"},
        {"[device]\ntransport = usb\n", "qi2.ini:2: transport: unknown transport 'usb' (tcp or serial)"},
        {"[device]\ntransport = serial\n", "qi2.ini:2: serial: transport = serial needs a serial port"},
        {"[analog_input.0]\nread = A\n[analog_input.2]\nread = C\n",
         "qi2.ini:4: [analog_input.1] is missing: channels count from 0 without gaps"},
        {"[relay.01]\nset = R\n", "qi2.ini:2: [relay.01]: not a channel number from 0 to 255"},
        {"[device]\nport = 70000\n", "port"},           // the kit's range check
        {"[analog_input.0]\nread = A\nspeed = 3\n", "speed"},  // the kit's unknown key
    };
    for (const auto& t : cases) {
        const std::string problems = all_problems(read(t.text));
        EXPECT_NE(problems.find(t.problem), std::string::npos) << t.text << "\n gave: " << problems;
    }
    // The channels before a gap stay, for the panel to show.
    EXPECT_EQ(read("[analog_input.0]\nread = A\n[analog_input.2]\nread = C\n").of(ChannelKind::analog_input).size(), 1u);
}

TEST(AnswerReading, ReadsSCPINumbersWithOrWithoutAUnit)
{
    const struct {
        const char* answer;
        bool read;
        double value;
    } cases[] = {
        {"+2.500000E+00V", true, 2.5}, {"2.5", true, 2.5},       {"-3", true, -3},
        {" 1\r", true, 1},             {"12.5 mA", true, 12.5},  {"+1.234500E+00 VDC", true, 1.2345},
        {"2.5E", true, 2.5},           {".5", true, 0.5},        {"1e-3Ohm", true, 0.001},
        {"", false, 0},                {"V", false, 0},          {"2.5 V/m", false, 0},
        {"-113,\"Undefined header\"", false, 0},                 {"2.5;3.5", false, 0},
        {"9.91E37", false, 0},         {"9.9E37", false, 0},     {"-9.9E37", false, 0},
        {"\xFF\xFE+2.5", false, 0},    {"2.5\x81", false, 0},    {"+", false, 0},
        {"1.2.3", false, 0},           {"ON", false, 0},
    };
    for (const auto& t : cases) {
        double value = -1;
        EXPECT_EQ(fictif::kit::read_scpi_number(t.answer, value), t.read) << t.answer;
        if (t.read) {
            EXPECT_EQ(value, t.value) << t.answer;
        }
    }
}

TEST(AnswerReading, MatchesWordsInAnyCaseAndNumbersByValue)
{
    const struct {
        const char* answer;
        const char* words;
        bool match;
    } cases[] = {
        {"ON", "1, ON, HIGH", true},  {"on", "1, ON, HIGH", true},   {" High\r", "1, ON, HIGH", true},
        {"+1", "1, ON, HIGH", true},  {"1.0", "1, ON, HIGH", true},  {"\"ON\"", "ON", true},
        {"0", "1, ON, HIGH", false},  {"ONE", "1, ON, HIGH", false}, {"", "1, ON, HIGH", false},
        {"1V", "1", false},           {"OFF", "", false},            {"LOW", " , low ,", true},
    };
    for (const auto& t : cases)
        EXPECT_EQ(fictif::kit::answer_is_one_of(t.answer, t.words), t.match) << t.answer << " in " << t.words;
    EXPECT_EQ(fictif::kit::first_word(" , CLOSED, 1"), "CLOSED");
    EXPECT_EQ(fictif::kit::first_word(""), "");
}

}  // namespace
