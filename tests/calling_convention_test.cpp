// Calling conventions at the machine level, for every exported function
// name: a std entry removes exactly its argument bytes, a c entry removes
// none, callee-saved registers survive, and a double result is left alone
// in ST(0) of an otherwise empty x87 stack.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device_fixture.h"
#include "measured_call.h"

namespace fictif::test {
namespace {

using host::MeasuredCall;
using host::fictif_measured_call;

// One test parameter: the name is what gets looked up in the library, while the function supplies
// the expectations, so both names of a std function are held to the same rules.
struct CalledName {
    std::string name;  // plain or decorated
    catalogue::Function function;
};

// A std function yields two entries, the plain name and then the decorated one; any other
// convention yields one. Each entry carries its own copy of the catalogue record.
std::vector<CalledName> every_function_name()
{
    std::vector<CalledName> names;
    for (const auto& f : catalogue::functions()) {
        names.push_back({f.name, f});
        if (f.convention == catalogue::Convention::Std) names.push_back({f.decorated_name(), f});
    }
    return names;
}

// Googletest allows only letters, digits and underscores in a parameter's name, so a decorated
// stdcall name such as _f@8 becomes _f_8.
std::string test_name(const testing::TestParamInfo<CalledName>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '@') c = '_';
    return name;
}

// The harness itself tells the conventions apart.
extern "C" int __stdcall harness_stdcall(int a, int b) { return a + b; }
extern "C" int __cdecl harness_cdecl(int a, int b) { return a + b; }
extern "C" double __cdecl harness_double(int a) { return a * 0.5; }

TEST(MeasuredCallHarness, SeesTheBytesACalleeRemovesAndTheX87Result)
{
    const std::uint32_t words[] = {2, 3};
    MeasuredCall call{};
    // A stdcall callee pops its own arguments: two 4-byte words make 8 bytes, and 2 + 3 comes back
    // in EAX.
    fictif_measured_call(reinterpret_cast<const void*>(&harness_stdcall), words, 2, 0, &call);
    EXPECT_EQ(call.bytes_removed(), 8u);
    EXPECT_EQ(call.eax, 5u);
    fictif_measured_call(reinterpret_cast<const void*>(&harness_stdcall), words, 2, 0, &call, 4);
    // From a 16-byte boundary, 4 + 8 = 12 bytes down leaves ESP at 16 - 12 = 4 modulo 16.
    EXPECT_EQ(call.esp_before % 16, 4u);  // lowered by 4, then 8 bytes of arguments
    EXPECT_EQ(call.eax, 5u);
    EXPECT_EQ(call.fpu_depth(), 0);
    fictif_measured_call(reinterpret_cast<const void*>(&harness_cdecl), words, 2, 0, &call);
    EXPECT_EQ(call.bytes_removed(), 0u);
    // One word this time, the 2, and a flag of 1 for a double result: 2 * 0.5 leaves 1.0 in ST(0).
    fictif_measured_call(reinterpret_cast<const void*>(&harness_double), words, 1, 1, &call);
    EXPECT_EQ(call.fpu_depth(), 1);
    EXPECT_TRUE(call.st0_in_use());
    EXPECT_EQ(call.st0, 1.0);
    EXPECT_EQ(call.ebx, MeasuredCall::kEbx);
}

class CallingConvention : public FreshLibrary<testing::TestWithParam<CalledName>> {};

TEST_P(CallingConvention, CallLeavesTheMachineAsTheConventionSays)
{
    const CalledName& called = GetParam();
    const void* entry = library().symbol(called.name);
    ASSERT_NE(entry, nullptr) << called.name << " is not exported";

    const auto words = host::sample_argument_words(called.function);
    const bool returns_double = called.function.returns_double();
    const std::uint32_t removed = host::bytes_removed_by(called.function);
    // Hosts call with the stack at any 4-byte alignment.
    for (std::uint32_t misalign : {0u, 4u, 8u, 12u}) {
        SCOPED_TRACE(testing::Message() << "stack lowered by " << misalign << " bytes from 16-byte alignment");
        MeasuredCall call{};
        fictif_measured_call(entry, words.data(), static_cast<std::uint32_t>(words.size()), returns_double, &call,
                             misalign);
        EXPECT_EQ(call.bytes_removed(), removed);
        EXPECT_EQ(call.ebx, MeasuredCall::kEbx);
        EXPECT_EQ(call.esi, MeasuredCall::kEsi);
        EXPECT_EQ(call.edi, MeasuredCall::kEdi);
        EXPECT_EQ(call.ebp, MeasuredCall::kEbp);
        // Bit 10 of EFLAGS is the direction flag. The x86 conventions want it clear on return, or
        // the caller's string instructions would run backwards.
        EXPECT_EQ(call.eflags & 0x400u, 0u) << "direction flag left set";
        if (returns_double) {
            EXPECT_EQ(call.fpu_depth(), 1) << "x87 stack should hold the result alone";
            EXPECT_TRUE(call.st0_in_use());
            // A NaN differs from itself, so this comparison fails for exactly that case.
            EXPECT_EQ(call.st0, call.st0) << "ST(0) holds no number";
        } else {
            EXPECT_EQ(call.fpu_depth(), 0) << "x87 stack should be empty";
            // Results that are neither double nor Int are texts, returned as a pointer in EAX; an
            // Int may be 0, so it is not checked.
            if (called.function.result != catalogue::Kind::Int) {
                EXPECT_NE(call.eax, 0u) << "null text";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryName, CallingConvention, testing::ValuesIn(every_function_name()), test_name);

}  // namespace
}  // namespace fictif::test
