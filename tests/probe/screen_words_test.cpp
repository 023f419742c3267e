// What the probe's screens read in a channel's name and how they fit a
// text to a line: the unit a reading is written in (watch's columns,
// prompt and top line), and lines cut or wrapped by characters, not bytes.
#include <gtest/gtest.h>

#include "driver/channel_scale.h"
#include "terminal/screen_text.h"

namespace fictif::test {
namespace {

using namespace probe;

struct NameCase {
    const char* name;
    const char* symbol;  // the unit a reading is written in
    bool ranged;         // whether the name gives a scale
};

TEST(ChannelName, GivesTheUnitOfItsLastParentheses)
{
    const NameCase cases[] = {
        {"température du café (0 à 100 °C)", "°C", true},
        {"tension uC (0 à 10 V)", "V", true},
        {"tension uR (-10 to 10 V)", "V", true},
        {"EA fictive 1 (volts)", "V", false},
        {"générateur (V)", "V", false},
        {"courant (mA)", "mA", false},
        {"vitesse (tr/min)", "tr/min", false},
        {"niveau (0..100 %)", "%", true},
        {"compteur (0-4095)", "", true},         // a range of counts: a plain number
        {"température fictive °C", "", false},   // no parentheses
        {"thermostat (fermé à 40 °C)", "", false},  // words, not a unit
        {"seuil (2 V)", "", false},              // a number that is no range
        {"sortie (a) (V)", "V", false},          // the last parentheses
        {"", "", false},
    };
    for (const NameCase& c : cases) {
        const NameScale scale = scale_in_name(c.name);
        EXPECT_EQ(scale.symbol, c.symbol) << c.name;
        EXPECT_EQ(scale.low.has_value(), c.ranged) << c.name;
    }
}

TEST(ScreenText, FitsAndWrapsByCharacters)
{
    EXPECT_EQ(fitted("café", 6), "café  ");
    EXPECT_EQ(fitted("température", 5), "temp\u2026");
    EXPECT_EQ(fitted("°C", 0), "");
    EXPECT_EQ(right_aligned("°C", 4), "  °C");
    EXPECT_EQ(right_aligned("trop long", 3), "trop long");

    using Lines = std::vector<std::string>;
    EXPECT_EQ(wrapped("à la ligne à la fin", 10, 3), (Lines{"à la ligne", "à la fin"}));
    EXPECT_EQ(wrapped("courte", 10, 3), (Lines{"courte"}));
    EXPECT_EQ(wrapped("unmotbientroplong suite", 8, 3), (Lines{"unmotbie", "ntroplon", "g suite"}));
    EXPECT_EQ(wrapped("un deux trois quatre cinq", 6, 2), (Lines{"un", "deux \u2026"}));
    EXPECT_EQ(wrapped("", 10, 3), Lines{});
}

}  // namespace
}  // namespace fictif::test
