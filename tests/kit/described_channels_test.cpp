// A device described at run time reaches the host as a device of name
// tables does: its counts bound every operation, its names come back in
// Windows-1252, and each name keeps one address, across a new description
// too. The described device has as many relays as analog output 0 says.
#include <gtest/gtest.h>

#include <string>

#include "channel_limit.h"
#include "dynamic_library.h"
#include "fictif.h"
#include "runtime_channels.h"

namespace {

using fictif::host::DynamicLibrary;

static_assert(fictif::kit::kMostChannelsPerKind == fictif::host::kMostChannelsPerKind,
              "a device described at run time has at most the channels a host looks for");

class Described : public testing::Test {
protected:
    DynamicLibrary library{DESCRIBED_LIBRARY_FILE};

    template <class Fn>
    Fn f(const char* name)
    {
        const auto fn = library.function<Fn>(name);
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    using IntOfInt = int(FICTIF_STDCALL*)(int);
    using IntOfTwo = int(FICTIF_STDCALL*)(int, int);
    using DoubleOfInt = double(FICTIF_STDCALL*)(int);
    using DoubleOfDouble = double(FICTIF_STDCALL*)(double);
    using NameOf = const char*(FICTIF_STDCALL*)(int);
    using CNameOf = const char*(FICTIF_CDECL*)(int);
    using NameOfDouble = const char*(FICTIF_STDCALL*)(double);
    using NameOfText = const char*(FICTIF_STDCALL*)(const char*);
    using Text = const char*(FICTIF_STDCALL*)();

    void SetUp() override { ASSERT_TRUE(library.loaded()) << library.error(); }
    void set_relay_count(int n) { EXPECT_EQ(f<IntOfTwo>("stdsa")(0, n), n); }
};

TEST_F(Described, TextsReachTheHostInWindows1252)
{
    EXPECT_STREQ(f<Text>("stdtitre")(), "Appareil d\xE9" "crit au chargement \x97 ?");
    EXPECT_STREQ(f<Text>("cdetail")(), "Ses voies viennent de son code, pas de tables");
    // (export, channel, name): every name operation and flavour.
    struct Case {
        const char* stem;
        int channel;
        const char* name;
    };
    for (const Case& c : {Case{"nea", 0, "entr\xE9" "e 0"}, Case{"nead", 1, "temp\xE9" "rature \xB0" "C"},
                          Case{"nea", 2, "r\xE9sistance ?"}, Case{"nea", 3, ""}, Case{"nea", -1, ""},
                          Case{"nsa", 0, "nombre de relais"}, Case{"nsad", 1, ""}, Case{"neb", 0, ""},
                          Case{"nsb", 1, "relais 1"}, Case{"nsb", 2, ""}}) {
        const std::string std_name = std::string("std") + c.stem, c_name = std::string("c") + c.stem;
        EXPECT_STREQ(f<NameOf>(std_name.c_str())(c.channel), c.name) << std_name << "(" << c.channel << ")";
        EXPECT_STREQ(f<CNameOf>(c_name.c_str())(c.channel), c.name) << c_name << "(" << c.channel << ")";
    }
    EXPECT_STREQ(f<NameOfDouble>("stdneadouble")(2.5), "r\xE9sistance ?");
    EXPECT_STREQ(f<NameOfText>("stdnsbstr")("1"), "relais 1");
}

TEST_F(Described, TheCountsBoundEveryOperation)
{
    EXPECT_EQ(f<IntOfInt>("stdea")(2), 2);
    EXPECT_EQ(f<IntOfInt>("stdea")(3), 777);
    EXPECT_EQ(f<DoubleOfInt>("stdead")(1), 0.5);
    EXPECT_EQ(f<DoubleOfInt>("stdead")(-1), -777.0);
    EXPECT_EQ(f<DoubleOfDouble>("stdebdouble")(0), 777.0);  // no binary inputs
    EXPECT_EQ(f<IntOfInt>("stdrsa")(1), 777);
    // A relay beyond the count is refused: its write gives the value back and
    // stores nothing, its read-back is 777; once described, it serves.
    set_relay_count(2);
    EXPECT_EQ(f<IntOfTwo>("stdsb")(5, 1), 1);
    EXPECT_EQ(f<IntOfInt>("stdrsb")(5), 777);
    set_relay_count(6);
    EXPECT_EQ(f<IntOfInt>("stdrsb")(5), 0);
    EXPECT_EQ(f<IntOfTwo>("stdsb")(5, 1), 1);
    EXPECT_EQ(f<IntOfInt>("stdrsb")(5), 1);
    EXPECT_STREQ(f<NameOf>("stdnsb")(5), "relais 5");
    set_relay_count(2);
}

TEST_F(Described, AKindKeepsAtMost256Channels)
{
    EXPECT_EQ(f<IntOfTwo>("stdsa")(0, 300), 300);
    EXPECT_STREQ(f<NameOf>("stdnsb")(255), "relais 255");
    EXPECT_STREQ(f<NameOf>("stdnsb")(256), "");
    EXPECT_EQ(f<IntOfInt>("stdrsb")(255), 0);
    EXPECT_EQ(f<IntOfInt>("stdrsb")(256), 777);
    set_relay_count(2);
}

TEST_F(Described, ANameKeepsItsAddressAcrossDescriptions)
{
    const auto nsb = f<NameOf>("stdnsb");
    const auto titre = f<Text>("stdtitre");
    set_relay_count(2);
    const char* relay_1 = nsb(1);
    const char* title = titre();
    EXPECT_EQ(nsb(1), relay_1);  // one address per name
    set_relay_count(4);
    EXPECT_EQ(nsb(1), relay_1);  // the same name, described again
    EXPECT_EQ(titre(), title);
    set_relay_count(0);
    EXPECT_STREQ(nsb(1), "");
    EXPECT_STREQ(relay_1, "relais 1");  // what the host holds stays valid
    set_relay_count(2);
    EXPECT_EQ(nsb(1), relay_1);
}

}  // namespace
