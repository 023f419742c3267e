// The built DLL's export and import directories, read from the file: those
// of the fictif library, or of the driver FICTIF_DRIVER_FILE names, since
// every driver the kit builds has the same surface. fictif and every
// simulated or scripted device import only KERNEL32 and msvcrt; a driver
// that talks to an instrument adds ws2_32 only.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "library.h"
#include "pe_image.h"

namespace fictif::test {
namespace {

std::string driver_path()
{
    const char* other = std::getenv("FICTIF_DRIVER_FILE");
    return other ? host_path(other) : built_library_path();
}

// What the driver may import, sorted: KERNEL32 and msvcrt, and ws2_32 too
// for a driver that talks to an instrument (FICTIF_DRIVER_TALKS_TO_AN_INSTRUMENT=1).
std::vector<std::string> allowed_imports()
{
    const char* instrument = std::getenv("FICTIF_DRIVER_TALKS_TO_AN_INSTRUMENT");
    if (instrument && std::string(instrument) == "1") return {"kernel32.dll", "msvcrt.dll", "ws2_32.dll"};
    return {"kernel32.dll", "msvcrt.dll"};
}

class ExportTable : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(read_pe_image(driver_path(), image, error)) << error;
    }
    PeImage image;
};

TEST_F(ExportTable, ExportsExactlyTheInterfaceInByteOrder)
{
    std::vector<std::string> names;
    for (const PeExport& e : image.exports) names.push_back(e.name);
    EXPECT_EQ(names, catalogue::export_names(true));
    EXPECT_EQ(image.dll_name, std::filesystem::path(driver_path()).filename().string());
}

TEST_F(ExportTable, OrdinalsRunFromOneInNameOrderWithNoneUnnamed)
{
    EXPECT_EQ(image.ordinal_base, 1u);
    EXPECT_EQ(image.function_count, image.exports.size());
    for (std::size_t i = 0; i < image.exports.size(); ++i) {
        EXPECT_EQ(image.exports[i].ordinal, i + 1) << image.exports[i].name;
        EXPECT_FALSE(image.exports[i].forwarder) << image.exports[i].name;
        EXPECT_NE(image.exports[i].rva, 0u) << image.exports[i].name;
    }
}

TEST_F(ExportTable, DecoratedAliasSharesItsPlainNamesAddress)
{
    std::map<std::string, std::uint32_t> rva;
    for (const PeExport& e : image.exports) rva[e.name] = e.rva;
    for (const auto& f : catalogue::functions()) {
        if (f.convention != catalogue::Convention::Std) continue;
        ASSERT_TRUE(rva.count(f.name) && rva.count(f.decorated_name())) << f.name;
        EXPECT_EQ(rva[f.name], rva[f.decorated_name()]) << f.decorated_name();
    }
}

TEST_F(ExportTable, ImportsOnlyKernel32AndMsvcrtAndWs2_32ForAnInstrument)
{
    std::vector<std::string> imports;
    for (std::string name : image.imports) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        imports.push_back(name);
    }
    std::sort(imports.begin(), imports.end());
    EXPECT_EQ(imports, allowed_imports());
}

// Numbers are parsed and printed by code inside the library: the system's
// C runtime differs between Windows versions and from Wine's.
TEST_F(ExportTable, ImportsNoNumberConversionFromTheCRuntime)
{
    static const char* const conversions[] = {
        "atof", "strtod", "strtof", "_atof_l", "_strtod_l", "sscanf", "sprintf", "_sprintf_l",
        "snprintf", "_snprintf", "vsprintf", "_vsnprintf", "vsnprintf", "_ecvt", "_fcvt", "_gcvt",
    };
    ASSERT_FALSE(image.imported_functions.empty());
    for (const char* name : conversions) {
        EXPECT_EQ(std::count(image.imported_functions.begin(), image.imported_functions.end(), name), 0) << name;
    }
}

TEST_F(ExportTable, MachineMatchesTheTarget)
{
#if defined(__i386__)
    EXPECT_EQ(image.machine, 0x14C);  // i386
#else
    EXPECT_EQ(image.machine, 0x8664);  // x86-64
#endif
}

}  // namespace
}  // namespace fictif::test
