// A test fixture that loads the built library afresh for every test, so each
// test starts from the state of a newly loaded module.
#ifndef FICTIF_TESTS_DEVICE_FIXTURE_H
#define FICTIF_TESTS_DEVICE_FIXTURE_H

#include <memory>

#include <gtest/gtest.h>

#include "device_api.h"
#include "library.h"

namespace fictif::test {

// Whether `library` loaded; the failure names the file and the loader's reason.
inline ::testing::AssertionResult is_loaded(const Library& library)
{
    if (library.loaded()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << built_library_path() << ": " << library.error();
}

template <class Base = ::testing::Test>
class FreshLibrary : public Base {
protected:
    void SetUp() override
    {
        library_ = std::make_unique<Library>(built_library_path());
        ASSERT_TRUE(is_loaded(*library_));
    }
    void TearDown() override { library_.reset(); }

    const Library& library() const { return *library_; }

private:
    std::unique_ptr<Library> library_;
};

// Parameterised by the entry a host binds the operations under.
class NativeOpsTest : public FreshLibrary<::testing::TestWithParam<Entry>> {
protected:
    void SetUp() override
    {
        FreshLibrary::SetUp();
        ops = bind_native(library(), GetParam());
        std_ops = bind_native(library(), Entry::Std);
        floating = bind_floating(library(), GetParam());
        text = bind_text(library(), GetParam());
    }
    NativeOps ops;      // under the entry being tested
    NativeOps std_ops;  // the std entry, for observing state independently
    FloatingOps floating;
    TextOps text;
};

inline std::string entry_name(const ::testing::TestParamInfo<Entry>& info)
{
    return entry_label(info.param);
}

}  // namespace fictif::test

#endif
