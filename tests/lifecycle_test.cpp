// Module lifecycle and the exported class.
#include <cstdint>

#include <gtest/gtest.h>

#include "device_fixture.h"

namespace fictif::test {
namespace {

#if defined(_WIN32) && defined(__i386__)
// Member functions take `this` in ECX on 32-bit Windows.
#pragma GCC diagnostic ignored "-Wattributes"  // thiscall on a plain pointer type is what we mean
#define MEMBER_CALL __attribute__((thiscall))
#else
#define MEMBER_CALL
#endif

// The first library must be gone before the second is loaded: while one is still open, the system
// would hand back the same module with its memories as they were.
TEST(Lifecycle, EveryMemoryReadsZeroAfterReload)
{
    {
        Library first(built_library_path());
        ASSERT_TRUE(is_loaded(first));
        const NativeOps ops = bind_native(first, Entry::Std);
        ops.sa(0, 5);
        ops.sad(0, 5.5);
        for (int relay = 0; relay < model::relay_count; ++relay) ops.sb(relay, 1);
        // Shows that a write was really kept; without it, zeros after the reload would prove
        // nothing.
        ASSERT_EQ(ops.rsa(0), 5);
    }
    Library second(built_library_path());
    ASSERT_TRUE(is_loaded(second));
    const NativeOps ops = bind_native(second, Entry::Std);
    EXPECT_EQ(ops.rsa(0), 0);
    EXPECT_EQ(ops.rsad(0), 0.0);
    for (int relay = 0; relay < model::relay_count; ++relay) EXPECT_EQ(ops.rsb(relay), 0) << relay;
}

TEST(Lifecycle, AnyExportMayBeCalledFirst)
{
    // Each name gets a fresh load, and only the branch that matches makes a call, so that call is
    // the first the module receives.
    for (const char* first : {"stdrsad", "crsb", "stdtitre", "cead"}) {
        Library library(built_library_path());
        ASSERT_TRUE(is_loaded(library));
        const NativeOps ops = bind_native(library, Entry::Std);
        SCOPED_TRACE(first);
        if (std::string(first) == "stdrsad") {
            EXPECT_EQ(ops.rsad(0), 0.0);
        }
        if (std::string(first) == "crsb") {
            EXPECT_EQ(bind_native(library, Entry::Cdecl).rsb(0), 0);
        }
        if (std::string(first) == "stdtitre") {
            EXPECT_STREQ(ops.titre(), "Appareil fictif");
        }
        if (std::string(first) == "cead") {
            EXPECT_EQ(bind_native(library, Entry::Cdecl).ead(1), 3.33);
        }
    }
}

class DllClass : public FreshLibrary<> {};

TEST_F(DllClass, VirtualTableHoldsCompleteThenDeletingDestructor)
{
    // The symbol is the start of the table in the Itanium C++ ABI: two header slots, then the
    // virtual functions. D1 destroys the object, D0 also frees it.
    auto* vtable = static_cast<void* const*>(library().symbol("_ZTV8DllClass"));
    void* complete = library().symbol("_ZN8DllClassD1Ev");
    void* deleting = library().symbol("_ZN8DllClassD0Ev");
    ASSERT_NE(vtable, nullptr);
    ASSERT_NE(complete, nullptr);
    ASSERT_NE(deleting, nullptr);
    EXPECT_EQ(vtable[0], nullptr);  // offset to top
    EXPECT_NE(vtable[1], nullptr);  // type information exists, unexported
    EXPECT_EQ(vtable[2], complete);
    EXPECT_EQ(vtable[3], deleting);
    EXPECT_EQ(library().symbol("_ZTI8DllClass"), nullptr);
    EXPECT_EQ(library().symbol("_ZTS8DllClass"), nullptr);
}

TEST_F(DllClass, ConstructorInstallsTheVirtualTable)
{
    using Member = void(MEMBER_CALL*)(void*);
    auto* vtable = static_cast<void* const*>(library().symbol("_ZTV8DllClass"));
    // C1 constructs a complete object and C2 a base part; both must leave the same table pointer
    // here.
    for (const char* ctor_name : {"_ZN8DllClassC1Ev", "_ZN8DllClassC2Ev"}) {
        SCOPED_TRACE(ctor_name);
        auto ctor = library().function<Member>(ctor_name);
        auto dtor = library().function<Member>("_ZN8DllClassD1Ev");
        ASSERT_NE(ctor, nullptr);
        ASSERT_NE(dtor, nullptr);
        // One slot more than the object needs: the second stays null unless the constructor writes
        // too far.
        alignas(void*) void* object[2] = {nullptr, nullptr};
        ctor(object);
        // An object points past the two header slots, at its first virtual function, hence vtable
        // + 2.
        EXPECT_EQ(object[0], static_cast<const void*>(vtable + 2));
        EXPECT_EQ(object[1], nullptr);  // no data members: nothing else written
        // D1 and not D0, since the object is on the stack and must not be freed.
        dtor(object);
    }
}

}  // namespace
}  // namespace fictif::test
