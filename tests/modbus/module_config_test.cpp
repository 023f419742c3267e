// What the Modbus driver makes of its settings file: a module's channels,
// and each fault named by its line.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "module_config.h"
#include "settings.h"

namespace {

using modbus_device::Kind;
using modbus_device::ModuleConfig;
using modbus_device::Table;
using modbus_device::ValueType;
using modbus_device::WordOrder;

// A settings file read as the driver reads it: the kit's settings against
// the module's keys, then their meaning. `problems` holds both, the kit's
// first, as the driver's detail shows them.
class Lines {
public:
    // Takes the text by value and keeps its own copy, so a test can pass a literal or a string
    // built on the spot and call read() on the temporary.
    explicit Lines(std::string text) : text_(std::move(text)) {}
    // Builds the settings from the text, reads the config from them, then replaces the config's
    // problems with the merged list. The config comes back by value while the settings end with
    // the call, so nothing in it may refer to them.
    ModuleConfig read() const
    {
        // The file name given here is the prefix the expected problems carry, as in "bench3.ini:3:
        // ...". Nothing is opened under that name: the text comes from text_.
        const auto settings = std::make_unique<fictif::kit::Settings>(text_, "bench3.ini", modbus_device::kModuleKeys);
        ModuleConfig config = modbus_device::read_module_config(*settings);
        std::vector<std::string> problems;
        // The kit gives its problems as one text, parted by "; ". The loop cuts it up: "a; b"
        // yields "a", then "b", and an empty text yields nothing. A problem that itself held "; "
        // would count as two.
        std::string_view kit = settings->problems();
        while (!kit.empty()) {
            const std::size_t end = kit.find("; ");
            // With no separator left, end is npos and substr takes all that remains. The piece is
            // copied into a string of its own, so it outlives the settings.
            problems.emplace_back(kit.substr(0, end));
            // The test for npos is what ends the loop: npos + 2 would wrap round to 1, and the
            // last problem would be read again without its first character.
            kit = end == std::string_view::npos ? std::string_view() : kit.substr(end + 2);
        }
        // The config's own problems are copied out before the next statement overwrites them.
        problems.insert(problems.end(), config.problems.begin(), config.problems.end());
        config.problems = std::move(problems);
        return config;
    }

private:
    std::string text_;
};

TEST(ModuleConfig, ReadsAModuleAndItsChannels)
{
    const ModuleConfig c = Lines(R"(
[device]
title = Banc Modbus
detail = module d'entrées-sorties
host = 192.168.1.20
port = 1502
unit = 17
timeout_ms = 150
hold_off_ms = 2000

[analog_input.0]
name = température
table = holding
address = 2
type = float32
word_order = little
scale = 0.5
offset = -3

[analog_input.1]
address = 7

[analog_output.0]
name = consigne
address = 0
type = int16
scale = 0.01

[binary_input.0]
name = porte
table = coil
address = 2

[binary_input.1]
address = 9

[relay.0]
name = pompe
address = 3
)").read();
    // The message after << is evaluated only when the check fails, that is, when there is a first
    // problem to show.
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_EQ(c.title, "Banc Modbus");
    EXPECT_EQ(c.detail, "module d'entrées-sorties");
    // Each link value in the file differs from its default (port 1502 against 502, unit 17 against
    // 1), so a key that was ignored would show here.
    EXPECT_EQ(c.link.host, "192.168.1.20");
    EXPECT_EQ(c.link.port, 1502);
    EXPECT_EQ(c.link.unit, 17);
    EXPECT_EQ(c.link.timeout_ms, 150);
    EXPECT_EQ(c.link.hold_off_ms, 2000);

    const auto& inputs = c.of(Kind::analog_input);
    // An ASSERT, since the lines below index the list: a missing channel must end the test before
    // they run.
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "température");
    // Table, type and word order are all set to something other than what the second input gets by
    // default, so these checks can't pass on defaults.
    EXPECT_EQ(inputs[0].table, Table::holding);
    EXPECT_EQ(inputs[0].address, 2);
    EXPECT_EQ(inputs[0].type, ValueType::float32);
    EXPECT_EQ(inputs[0].order, WordOrder::little);
    EXPECT_EQ(inputs[0].scaling.scale, 0.5);
    EXPECT_EQ(inputs[0].scaling.offset, -3);
    // What a channel leaves out: an input register, int16, big, scale 1,
    // named by its section.
    EXPECT_EQ(inputs[1].name, "analog_input.1");
    EXPECT_EQ(inputs[1].table, Table::input);
    EXPECT_EQ(inputs[1].type, ValueType::int16);
    EXPECT_EQ(inputs[1].order, WordOrder::big);
    EXPECT_EQ(inputs[1].scaling.scale, 1);
    EXPECT_EQ(inputs[1].scaling.offset, 0);

    ASSERT_EQ(c.of(Kind::analog_output).size(), 1u);
    // The file names no table for this output. The default depends on the kind: holding for an
    // analog output, input for an analog input, discrete for a binary input, coil for a relay.
    EXPECT_EQ(c.of(Kind::analog_output)[0].table, Table::holding);
    // An exact comparison: the text "0.01" has to be read as the same double that the compiler
    // makes of the literal.
    EXPECT_EQ(c.of(Kind::analog_output)[0].scaling.scale, 0.01);
    ASSERT_EQ(c.of(Kind::binary_input).size(), 2u);
    EXPECT_EQ(c.of(Kind::binary_input)[0].table, Table::coil);
    EXPECT_EQ(c.of(Kind::binary_input)[1].table, Table::discrete);
    ASSERT_EQ(c.of(Kind::relay).size(), 1u);
    EXPECT_EQ(c.of(Kind::relay)[0].table, Table::coil);
    EXPECT_EQ(c.of(Kind::relay)[0].address, 3);
}

TEST(ModuleConfig, DefaultsToModbusTcpOnThisMachine)
{
    // There is no [device] section at all, and leaving it out is not a problem. The relay only
    // gives the file some content.
    const ModuleConfig c = Lines("[relay.0]\naddress = 0\n").read();
    EXPECT_TRUE(c.problems.empty());
    EXPECT_EQ(c.link.transport, modbus_device::Link::Transport::tcp);
    EXPECT_EQ(c.link.host, "127.0.0.1");
    EXPECT_EQ(c.link.port, 502);
    EXPECT_EQ(c.link.unit, 1);
    EXPECT_EQ(c.link.timeout_ms, 200);
    EXPECT_EQ(c.link.hold_off_ms, 1000);
}

TEST(ModuleConfig, ReadsASerialLink)
{
    // The file has no channel section, and that alone is not reported either.
    const ModuleConfig c = Lines(R"([device]
transport = rtu
serial = COM3
baud = 19200
parity = even
data_bits = 7
stop_bits = 2
)").read();
    EXPECT_TRUE(c.problems.empty());
    EXPECT_EQ(c.link.transport, modbus_device::Link::Transport::rtu);
    EXPECT_EQ(c.link.serial, "COM3");
    EXPECT_EQ(c.link.baud, 19200);
    // The word in the file becomes a single capital letter: even gives 'E', and odd gives 'O' in a
    // later test.
    EXPECT_EQ(c.link.parity, 'E');
    EXPECT_EQ(c.link.data_bits, 7);
    EXPECT_EQ(c.link.stop_bits, 2);
}

// Each bad file, and the one problem it gives: its line and what is wrong.
TEST(ModuleConfig, NamesTheLineOfEachFault)
{
    const struct {
        const char* file;
        // The whole text is compared, prefix and line number included, so a change of wording in a
        // message has to be made here too.
        const char* problem;
    } cases[] = {
        {"[analog_input.0]\naddress = 1\ntype = float64\n",
         "bench3.ini:3: type: unknown type 'float64' (int16, uint16, int32, uint32 or float32)"},
        {"[analog_input.0]\naddress = 1\nword_order = middle\n",
         "bench3.ini:3: word_order: unknown word order 'middle' (big or little)"},
        {"[analog_input.0]\naddress = 65536\n", "bench3.ini:2: address: not within 0 to 65535: the default is used"},
        {"[analog_input.0]\naddress = -1\n", "bench3.ini:2: address: not within 0 to 65535: the default is used"},
        {"[analog_input.0]\naddress = 65535\ntype = uint32\n",
         "bench3.ini:2: address: 65535 is out of range for uint32, which takes two registers (0 to 65534)"},
        {"[analog_input.0]\naddress = 0x10\n", "bench3.ini:2: address: not an integer"},
        {"[analog_input.0]\nname = a\n", "bench3.ini:2: address: missing in [analog_input.0]"},
        {"[analog_input.0]\naddress = 1\n\n[analog_input.2]\naddress = 2\n",
         "bench3.ini:5: [analog_input.1] is missing: channels count from 0 without gaps"},
        {"[relay.1]\naddress = 2\n", "bench3.ini:2: [relay.0] is missing: channels count from 0 without gaps"},
        {"[relay.01]\naddress = 2\n", "bench3.ini:2: [relay.01]: not a channel number from 0 to 255"},
        {"[relay.256]\naddress = 2\n", "bench3.ini:2: [relay.256]: not a channel number from 0 to 255"},
        {"[analog_input.0]\naddress = 1\ntable = coil\n", "bench3.ini:3: table: unknown table 'coil' (input or holding)"},
        {"[binary_input.0]\naddress = 1\ntable = input\n",
         "bench3.ini:3: table: unknown table 'input' (discrete or coil)"},
        {"[analog_output.0]\naddress = 1\nscale = 0\n", "bench3.ini:3: scale: must not be 0"},
        {"[analog_output.0]\naddress = 1\nscale = 1,5\n", "bench3.ini:3: scale: not a number"},
        {"[device]\ntransport = udp\n", "bench3.ini:2: transport: unknown transport 'udp' (tcp or rtu)"},
        {"[device]\ntransport = rtu\n", "bench3.ini:2: serial: transport = rtu needs a serial port (COM3, /dev/ttyUSB0)"},
        {"[device]\nparity = mark\n", "bench3.ini:2: parity: unknown parity 'mark' (none, even or odd)"},
        {"[device]\nport = 0\n", "bench3.ini:2: port: not within 1 to 65535: the default is used"},
        {"[device]\nunit = 256\n", "bench3.ini:2: unit: not within 0 to 255: the default is used"},
        {"[device]\nunit = 250\n", "bench3.ini:2: unit: 250 is no unit id (0 to 247, or 255)"},
        {"[device]\ntimeout_ms = 0\n", "bench3.ini:2: timeout_ms: not within 1 to 60000: the default is used"},
        // Two points instead of scale and offset: both, and alone.
        {"[analog_input.0]\naddress = 1\nraw_range = 0, 27648\n", "bench3.ini:3: raw_range: needs range too"},
        {"[analog_input.0]\naddress = 1\nrange = 0, 10\n", "bench3.ini:3: range: needs raw_range too"},
        {"[analog_input.0]\naddress = 1\nscale = 2\nraw_range = 0, 27648\nrange = 0, 10\n",
         "bench3.ini:3: scale: given with raw_range and range: give one or the other"},
        {"[analog_output.0]\naddress = 1\nraw_range = 0, 27648\nrange = 0, 10\noffset = 1\n",
         "bench3.ini:5: offset: given with raw_range and range: give one or the other"},
        {"[analog_input.0]\naddress = 1\nraw_range = 0 27648\nrange = 0, 10\n",
         "bench3.ini:3: raw_range: not two numbers: '0 27648' (0, 27648)"},
        {"[analog_input.0]\naddress = 1\nraw_range = 0, 27648\nrange = 0, ten\n",
         "bench3.ini:4: range: not two numbers: '0, ten' (0, 10)"},
        {"[analog_input.0]\naddress = 1\nraw_range = 5, 5\nrange = 0, 10\n",
         "bench3.ini:3: raw_range: its two ends must differ"},
        {"[analog_input.0]\naddress = 1\nraw_range = 0, 1\nrange = 3, 3\n", "bench3.ini:4: range: its two ends must differ"},
        // A word is read whatever its case; another is named with the list.
        {"[binary_input.0]\naddress = 1\ntable = Register\n",
         "bench3.ini:3: table: unknown table 'Register' (discrete or coil)"},
        {"[analog_input.0]\naddress = 1\ntype = float\xE9\n",
         "bench3.ini:3: type: unknown type 'float?' (int16, uint16, int32, uint32 or float32)"},
    };
    for (const auto& c : cases) {
        // Adds the case's file to any failure below, which would otherwise not tell which of the
        // cases it came from.
        SCOPED_TRACE(c.file);
        // One fault must give one problem in the merged list: an address out of range, for
        // instance, must not also be reported as missing.
        const ModuleConfig config = Lines(c.file).read();
        ASSERT_EQ(config.problems.size(), 1u) << config.problems.front();
        EXPECT_EQ(config.problems[0], c.problem);
    }
}

// A technician writes words as the module's manual does: "FLOAT32",
// "Holding", "EVEN".
TEST(ModuleConfig, ReadsWordsWhateverTheirCase)
{
    // TCP is the default transport, so that line is tested only by the absence of a problem. The
    // table, type and word order words ask for values other than the defaults.
    const ModuleConfig c = Lines(R"([device]
transport = TCP
parity = Odd
[analog_input.0]
address = 1
table = HOLDING
type = Float32
word_order = LITTLE
[binary_input.0]
address = 2
table = Coil
)").read();
    ASSERT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_EQ(c.link.parity, 'O');
    EXPECT_EQ(c.of(Kind::analog_input)[0].table, Table::holding);
    EXPECT_EQ(c.of(Kind::analog_input)[0].type, ValueType::float32);
    EXPECT_EQ(c.of(Kind::analog_input)[0].order, WordOrder::little);
    EXPECT_EQ(c.of(Kind::binary_input)[0].table, Table::coil);
}

// The words of `type` and `word_order` are the codec's types and orders,
// each its own.
TEST(ModuleConfig, ReadsEveryTypeAndWordOrder)
{
    const struct {
        const char* type;
        ValueType value;
    } types[] = {{"int16", ValueType::int16}, {"uint16", ValueType::uint16}, {"int32", ValueType::int32},
                 {"uint32", ValueType::uint32}, {"float32", ValueType::float32}};
    for (const auto& t : types) {
        // Each type is read with both orders, ten files in all, on an output, where the tests
        // above set them on an input.
        for (const char* order : {"big", "little"}) {
            const ModuleConfig c =
                Lines(std::string("[analog_output.0]\naddress = 0\ntype = ") + t.type + "\nword_order = " + order + "\n").read();
            ASSERT_TRUE(c.problems.empty()) << c.problems.front();
            EXPECT_EQ(c.of(Kind::analog_output)[0].type, t.value) << t.type;
            // The way back: the type's name must be the word that the file uses for it.
            EXPECT_EQ(modbus_device::name_of(t.value), t.type);
            // The first letter is enough to tell the two words apart.
            EXPECT_EQ(c.of(Kind::analog_output)[0].order, order[0] == 'b' ? WordOrder::big : WordOrder::little);
        }
    }
}

// raw_range and range: the line through the two points, each end exact,
// both ways, with no decimal of 10/27648 to write.
TEST(ModuleConfig, ScalesByTwoPoints)
{
    // The input maps raw 0 to 27648 onto 0 to 10. The output's raw range does not start at 0:
    // 25600 raw steps cover 16 units, so 1600 steps make one unit.
    const ModuleConfig c = Lines(R"([analog_input.0]
address = 1
raw_range = 0, 27648
range = 0, 10
[analog_output.0]
address = 2
raw_range = 6400, 32000
range = 4, 20
)").read();
    ASSERT_TRUE(c.problems.empty()) << c.problems.front();
    const modbus_device::Scaling& volts = c.of(Kind::analog_input)[0].scaling;
    const struct {
        // Both ends, the middle, and a point a tenth of the span below the start: -2764.8 gives
        // -1, so a raw value outside raw_range is carried along the same line and not clamped.
        double raw, value;
    } points[] = {{0, 0}, {27648, 10}, {13824, 5}, {-2764.8, -1}};
    for (const auto& p : points) {
        // EXPECT_EQ allows no tolerance, so the order of the arithmetic in the scaling matters: a
        // rounding error in the last bit fails the test.
        EXPECT_EQ(modbus_device::scaled(p.raw, volts), p.value) << p.raw;
        // A float32 raw value has float precision. -2764.8 has no exact float, so the expected
        // number is rounded to float and widened again; the other three points are unchanged by
        // this.
        EXPECT_EQ(modbus_device::raw_of(p.value, volts, ValueType::float32), static_cast<double>(static_cast<float>(p.raw)));
    }
    const modbus_device::Scaling& milliamps = c.of(Kind::analog_output)[0].scaling;
    EXPECT_EQ(modbus_device::scaled(6400, milliamps), 4);
    EXPECT_EQ(modbus_device::scaled(32000, milliamps), 20);
    // (19200 - 6400) / 1600 is 8 units above the start at 4, hence 12. The next line takes the
    // same point back to its raw value.
    EXPECT_EQ(modbus_device::scaled(19200, milliamps), 12);
    EXPECT_EQ(modbus_device::raw_of(12, milliamps, ValueType::int16), 19200);
    EXPECT_EQ(modbus_device::raw_of(20, milliamps, ValueType::int16), 32000);
}

// A file with faults still names the channels before a gap, for the panel.
TEST(ModuleConfig, KeepsTheChannelsBeforeAGap)
{
    // Relay 1 is missing, and relays 2 and 3 both come after the gap. It is still reported once,
    // not once for each channel behind it.
    const ModuleConfig c = Lines("[relay.0]\naddress = 1\n[relay.2]\naddress = 3\n[relay.3]\naddress = 4\n").read();
    EXPECT_EQ(c.problems.size(), 1u);
    ASSERT_EQ(c.of(Kind::relay).size(), 1u);
    // Address 1 belongs to relay 0. The later relays are dropped, not moved down to fill the gap,
    // so a channel that is kept has the number its section gives it.
    EXPECT_EQ(c.of(Kind::relay)[0].address, 1);
}

}  // namespace
