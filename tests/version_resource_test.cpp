// The DLL describes itself: its version resource, read back as Explorer and
// any version query read it, states the project's version and names.
#include <gtest/gtest.h>

#include "file_version.h"
#include "library.h"

namespace fictif::test {
namespace {

TEST(VersionResource, StatesTheProjectVersionAndNames)
{
    const auto version = host::file_version(built_library_path());
    ASSERT_TRUE(version.has_value()) << built_library_path() << " has no version resource";
    EXPECT_EQ(version->file_version, std::string(FICTIF_VERSION) + ".0");
    EXPECT_EQ(version->product_version, FICTIF_VERSION);
    EXPECT_EQ(version->product_name, "fictif");
    EXPECT_EQ(version->original_name, "fictif.dll");
    EXPECT_EQ(version->description, FICTIF_DESCRIPTION);
    EXPECT_EQ(version->copyright, "Copyright (c) 2026 the fictif authors, MIT License");
}

}  // namespace
}  // namespace fictif::test
