// What the Modbus driver makes of its settings file: a module's channels,
// and each fault named by its line.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "module_config.h"

namespace {

using modbus_device::ChannelKind;
using modbus_device::ModuleConfig;
using modbus_device::SettingLine;
using modbus_device::Table;
using modbus_device::ValueType;
using modbus_device::WordOrder;

// The `key = value` lines of an INI text, as the kit's reader gives them
// (sections, trimmed keys and values, line numbers from 1).
class Lines {
public:
    // Cuts the text into lines once, in the constructor. It must work on text_, as the parameter
    // has been moved from. Texts given here hold no comment lines, which would be taken for keys.
    explicit Lines(std::string text) : text_(std::move(text))
    {
        // Section, key and value are views into text_, so a Lines must stay where it was built: a
        // copy's views would still point into the first object's text.
        std::string_view rest = text_, section;
        for (int number = 1; !rest.empty(); ++number) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // The last line may lack its \n. Without the test for npos, end + 1 would wrap to 0,
            // rest would be the same text again and the loop would not end.
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            line = trimmed(line);
            if (line.empty()) continue;
            if (line.front() == '[') {
                // Drops the first and last characters, so "[relay.0]" gives "relay.0"; the closing
                // bracket must be the last character of the trimmed line.
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const std::size_t equals = line.find('=');
            // The section stays in force until the next header and is empty before the first. A
            // header adds no entry itself, so a section without keys leaves no trace in lines_.
            lines_.push_back({section, trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)), number});
        }
    }
    // The name given here is the one that begins each problem, as in "bench3.ini:3:". The tests
    // call this on a temporary Lines and keep only the ModuleConfig.
    ModuleConfig read() const { return modbus_device::read_module_config(lines_, "bench3.ini"); }

private:
    // Removes spaces only; a tab or \r would stay in the value. The result is a view of the same
    // characters, empty if there were only spaces.
    static std::string_view trimmed(std::string_view s)
    {
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        return s;
    }
    // Owns the characters that the views in lines_ point to.
    std::string text_;
    std::vector<SettingLine> lines_;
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
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_EQ(c.title, "Banc Modbus");
    EXPECT_EQ(c.detail, "module d'entrées-sorties");
    EXPECT_EQ(c.link.host, "192.168.1.20");
    EXPECT_EQ(c.link.port, 1502);
    EXPECT_EQ(c.link.unit, 17);
    EXPECT_EQ(c.link.timeout_ms, 150);
    EXPECT_EQ(c.link.hold_off_ms, 2000);

    // Channel 0 sets each key to something other than its default, and channel 1 gives only its
    // address, so the two together show both what is read and what is filled in.
    const auto& inputs = c.of(ChannelKind::analog_input);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].name, "température");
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

    ASSERT_EQ(c.of(ChannelKind::analog_output).size(), 1u);
    // The file names no table for this output: holding is what an analog output gets.
    EXPECT_EQ(c.of(ChannelKind::analog_output)[0].table, Table::holding);
    EXPECT_EQ(c.of(ChannelKind::analog_output)[0].scaling.scale, 0.01);
    ASSERT_EQ(c.of(ChannelKind::binary_input).size(), 2u);
    // Input 0 asks for coils; input 1 leaves the table out and gets the discrete inputs.
    EXPECT_EQ(c.of(ChannelKind::binary_input)[0].table, Table::coil);
    EXPECT_EQ(c.of(ChannelKind::binary_input)[1].table, Table::discrete);
    ASSERT_EQ(c.of(ChannelKind::relay).size(), 1u);
    EXPECT_EQ(c.of(ChannelKind::relay)[0].table, Table::coil);
    EXPECT_EQ(c.of(ChannelKind::relay)[0].address, 3);
}

TEST(ModuleConfig, DefaultsToModbusTcpOnThisMachine)
{
    // There is no [device] section at all, so the whole link comes from the defaults.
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
    // The word "even" becomes the letter E, the form modbus_new_rtu takes for its parity.
    EXPECT_EQ(c.link.parity, 'E');
    EXPECT_EQ(c.link.data_bits, 7);
    EXPECT_EQ(c.link.stop_bits, 2);
}

// Each bad file, and the one problem it gives: its line and what is wrong.
TEST(ModuleConfig, NamesTheLineOfEachFault)
{
    const struct {
        const char* file;
        const char* problem;
    } cases[] = {
        {"[analog_input.0]\naddress = 1\ntype = float64\n",
         "bench3.ini:3: type: unknown type 'float64' (int16, uint16, int32, uint32 or float32)"},
        {"[analog_input.0]\naddress = 1\nword_order = middle\n",
         "bench3.ini:3: word_order: unknown word order 'middle' (big or little)"},
        {"[analog_input.0]\naddress = 65536\n", "bench3.ini:2: address: 65536 is out of range (0 to 65535)"},
        {"[analog_input.0]\naddress = -1\n", "bench3.ini:2: address: -1 is out of range (0 to 65535)"},
        {"[analog_input.0]\naddress = 65535\ntype = uint32\n",
         "bench3.ini:2: address: 65535 is out of range for uint32, which takes two registers (0 to 65534)"},
        {"[analog_input.0]\naddress = 0x10\n", "bench3.ini:2: address: not an integer: '0x10'"},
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
        {"[analog_output.0]\naddress = 1\nscale = 1,5\n", "bench3.ini:3: scale: not a number: '1,5'"},
        {"[device]\ntransport = udp\n", "bench3.ini:2: transport: unknown transport 'udp' (tcp or rtu)"},
        {"[device]\ntransport = rtu\n", "bench3.ini:2: serial: transport = rtu needs a serial port (COM3, /dev/ttyUSB0)"},
        {"[device]\nparity = mark\n", "bench3.ini:2: parity: unknown parity 'mark' (none, even or odd)"},
        {"[device]\nport = 0\n", "bench3.ini:2: port: 0 is out of range (1 to 65535)"},
        {"[device]\nunit = 256\n", "bench3.ini:2: unit: 256 is out of range (0 to 255)"},
        {"[device]\nunit = 250\n", "bench3.ini:2: unit: 250 is no unit id (0 to 247, or 255)"},
        {"[device]\ntimeout_ms = 0\n", "bench3.ini:2: timeout_ms: 0 is out of range (1 to 60000)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const ModuleConfig config = Lines(c.file).read();
        // Exactly one problem: a fault must not bring others in its wake. The check also guards
        // the index below, and its failure ends the test, leaving the later cases untried.
        ASSERT_EQ(config.problems.size(), 1u);
        EXPECT_EQ(config.problems[0], c.problem);
    }
}

// A file with faults still names the channels before a gap, for the panel.
TEST(ModuleConfig, KeepsTheChannelsBeforeAGap)
{
    // Relay 1 is missing, with two sections after the gap, yet only one problem is given: the gap
    // is reported once, not for each channel beyond it.
    const ModuleConfig c = Lines("[relay.0]\naddress = 1\n[relay.2]\naddress = 3\n[relay.3]\naddress = 4\n").read();
    EXPECT_EQ(c.problems.size(), 1u);
    // Relays 2 and 3 are left out rather than moved down to 1 and 2, so a channel number cannot
    // come to mean another address.
    ASSERT_EQ(c.of(ChannelKind::relay).size(), 1u);
    EXPECT_EQ(c.of(ChannelKind::relay)[0].address, 1);
}

}  // namespace
