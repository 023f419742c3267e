// Every name of an operation reaches one device: the std and c prefixes
// share the state, and a std function's plain and decorated names are one
// entry.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "interface_catalogue.h"

namespace fictif::test {
namespace {

// Each test loads the library afresh and shows that different exported names reach the same code
// and the same memory. Symbols are compared by address, and bound operations by writing through
// one name and reading through another.
class SharedEntriesTest : public FreshLibrary<> {};

#ifdef _WIN32
TEST_F(SharedEntriesTest, DecoratedNameResolvesToThePlainNamesEntry)
{
    for (const auto& f : catalogue::functions()) {
        if (f.convention != catalogue::Convention::Std || f.flavour != catalogue::Flavour::Native) continue;
        SCOPED_TRACE(f.name);
        void* plain = library().symbol(f.name);
        // Stops on a missing export, because two null addresses would compare equal below.
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(library().symbol(f.decorated_name()), plain);
    }
}
#endif

TEST_F(SharedEntriesTest, WritesThroughOneNameAreReadThroughEveryOther)
{
    const NativeOps c = bind_native(library(), Entry::Cdecl);
    const NativeOps std_ops = bind_native(library(), Entry::Std);
    EXPECT_EQ(c.sa(0, 42), 42);
    EXPECT_EQ(std_ops.rsa(0), 42);
    // 6.25 and -1.75 are exact in binary, so the doubles can be compared without a tolerance.
    EXPECT_EQ(std_ops.sad(0, 6.25), 6.25);
    EXPECT_EQ(c.rsad(0), 6.25);
    EXPECT_EQ(c.sb(3, 1), 1);
    EXPECT_EQ(std_ops.rsb(3), 1);
#ifdef _WIN32
    const NativeOps decorated = bind_native(library(), Entry::StdDecorated);
    EXPECT_EQ(decorated.sad(0, -1.75), -1.75);
    EXPECT_EQ(std_ops.rsad(0), -1.75);
    EXPECT_EQ(c.rsad(0), -1.75);
    // Relay 3 was last written through the c name above.
    EXPECT_EQ(decorated.rsb(3), 1);
#endif
}

TEST_F(SharedEntriesTest, CdeclAndStdDetailReturnTheSamePointer)
{
    const NativeOps c = bind_native(library(), Entry::Cdecl);
    const NativeOps std_ops = bind_native(library(), Entry::Std);
    // Compares the addresses, not the characters.
    EXPECT_EQ(c.detail(), std_ops.detail());
}

}  // namespace
}  // namespace fictif::test
