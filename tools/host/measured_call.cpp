// The words a hand-written call passes, and the calling-convention fault it shows.
#include "measured_call.h"

#include <cstring>

namespace fictif::host {

// Checks that an export keeps its calling convention by calling it with sample arguments and
// inspecting the registers afterwards. The arguments become 32-bit words in parameter order, the
// first standing for the channel and a later one for the value 1. convention_fault passes them to
// the machine-code call and reports the first rule broken: stack, saved registers, then x87 depth.
std::vector<std::uint32_t> sample_argument_words(const catalogue::Function& f, int channel_number)
{
    static const char zero[] = "0", minus_one[] = "-1", one[] = "1";
    const char* const channel_text = channel_number < 0 ? minus_one : zero;
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < f.args.size(); ++i) {
        const bool channel = i == 0;
        switch (f.args[i]) {
        case catalogue::Kind::Int: words.push_back(channel ? static_cast<std::uint32_t>(channel_number) : 1u); break;
        case catalogue::Kind::Double: {
            // A double takes two words, low half first on x86: 1.0 gives 0 and 0x3FF00000. "sad"
            // thus yields three words, the 12 bytes arg_bytes counts.
            const double d = channel ? channel_number : 1.0;
            std::uint32_t halves[2];
            std::memcpy(halves, &d, sizeof d);
            words.push_back(halves[0]);
            words.push_back(halves[1]);
            break;
        }
        case catalogue::Kind::Text:
        case catalogue::Kind::Name:
            words.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(channel ? channel_text : one)));
            break;
        }
    }
    return words;
}

std::uint32_t bytes_removed_by(const catalogue::Function& f)
{
    // "stdsad" must remove 12 bytes, "csad" none.
    return f.convention == catalogue::Convention::Std ? static_cast<std::uint32_t>(f.arg_bytes()) : 0u;
}

std::string convention_fault(const void* entry, const catalogue::Function& f, int channel)
{
    const auto words = sample_argument_words(f, channel);
    MeasuredCall m{};
    fictif_measured_call(entry, words.data(), static_cast<std::uint32_t>(words.size()), f.returns_double(), &m);
    const std::uint32_t expected = bytes_removed_by(f);
    // The difference is printed as signed, so a stack pointer that ended too low shows as a
    // negative count.
    if (m.bytes_removed() != expected)
        return "removes " + std::to_string(static_cast<std::int32_t>(m.bytes_removed())) + " argument bytes, not " +
               std::to_string(expected) + (expected ? " (stdcall)" : " (cdecl)");
    if (m.ebx != m.kEbx || m.esi != m.kEsi || m.edi != m.kEdi || m.ebp != m.kEbp)
        return "does not preserve the callee-saved registers";
    // A double comes back in ST(0), so one register in use is right for it and none for other
    // results.
    if (m.fpu_depth() != (f.returns_double() ? 1 : 0))
        return "leaves " + std::to_string(m.fpu_depth()) + " values on the x87 stack";
    return "";
}

}  // namespace fictif::host
