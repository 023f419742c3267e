// The tables of fictif-probe check against the interface catalogue: a row
// whose name is not an operation would check nothing without a word, and an
// operation without a row would go unchecked.
#include <gtest/gtest.h>

#include <set>

#include "driver/channel_kinds.h"
#include "check/check_rules.h"
#include "interface_catalogue.h"

namespace fictif::test {
namespace {

namespace catalogue = host::catalogue;
using namespace probe;

std::optional<catalogue::Function> operation(const std::string& stem_and_flavour)
{
    return catalogue::find("std" + stem_and_flavour);
}

// Every name the tables use, with where it comes from, and whether the
// operation it names must give a name text.
struct Use {
    std::string name, where;
    bool is_name;
};

std::vector<Use> uses()
{
    std::vector<Use> all;
    for (const auto& k : channel_kinds) {
        for (const auto& s : k.name_stems) all.push_back({s, std::string(k.key) + " names", true});
        for (const auto& s : k.value_stems) all.push_back({s, std::string(k.key) + " values", false});
    }
    for (const auto& r : rules::readings) {
        all.push_back({r.stem, "readings", false});
        for (const auto& s : r.flavours) all.push_back({s, "readings of " + r.stem, false});
    }
    for (const auto& w : rules::analog_writes) all.insert(all.end(), {{w.stem, "writes", false}, {w.read_back, "read-back of " + w.stem, false}});
    for (const auto& w : rules::relay_writes) all.insert(all.end(), {{w.stem, "writes", false}, {w.read_back, "read-back of " + w.stem, false}});
    for (const auto& e : rules::error_values)
        for (const auto& s : e.stems) all.push_back({s, "error values", false});
    return all;
}

TEST(ProbeCheckRules, EveryNameInTheTablesIsAnOperationOfItsKind)
{
    for (const auto& use : uses()) {
        const auto f = operation(use.name);
        ASSERT_TRUE(f) << use.name << " (" << use.where << ") is no operation";
        EXPECT_EQ(f->result == catalogue::Kind::Name, use.is_name) << use.name << " (" << use.where << ")";
    }
}

TEST(ProbeCheckRules, EveryValueOperationIsReadOrWritten)
{
    std::set<std::string> checked;
    for (const auto& r : rules::readings) {
        checked.insert(r.stem);
        checked.insert(r.flavours.begin(), r.flavours.end());
    }
    for (const auto& w : rules::analog_writes) checked.insert({w.stem, w.read_back});
    for (const auto& w : rules::relay_writes) checked.insert({w.stem, w.read_back});
    for (const auto& f : catalogue::functions()) {
        if (f.convention != catalogue::Convention::Std || f.result == catalogue::Kind::Name) continue;
        const std::string name = f.name.substr(3);
        EXPECT_TRUE(checked.count(name)) << f.name << " has no row among the readings or the writes";
    }
}

// The panel shows every channel the name operations name and every reading
// or read-back of a channel, each among the kinds of channel.
TEST(ProbeChannelKinds, EveryChannelOperationIsShownWithItsKind)
{
    std::set<std::string> names, values;
    for (const auto& k : channel_kinds) {
        names.insert(k.name_stems.begin(), k.name_stems.end());
        values.insert(k.value_stems.begin(), k.value_stems.end());
    }
    for (const auto& f : catalogue::functions()) {
        if (f.convention != catalogue::Convention::Std || f.args.size() != 1) continue;
        const std::string name = f.name.substr(3);
        if (f.result != catalogue::Kind::Name) {
            EXPECT_TRUE(values.count(name)) << f.name << " reads a channel, but no kind of channel shows it";
        } else if (f.flavour == catalogue::Flavour::Native) {
            EXPECT_TRUE(names.count(name)) << f.name << " names channels, but no kind of channel has it";
        }
    }
}

}  // namespace
}  // namespace fictif::test
