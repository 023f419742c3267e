#include "measured_call.h"

#include <cstring>

namespace fictif::host {

std::vector<std::uint32_t> sample_argument_words(const catalogue::Function& f)
{
    static const char zero[] = "0", one[] = "1";
    std::vector<std::uint32_t> words;
    for (std::size_t i = 0; i < f.args.size(); ++i) {
        const bool channel = i == 0;
        switch (f.args[i]) {
        case catalogue::Kind::Int: words.push_back(channel ? 0u : 1u); break;
        case catalogue::Kind::Double: {
            const double d = channel ? 0.0 : 1.0;
            std::uint32_t halves[2];
            std::memcpy(halves, &d, sizeof d);
            words.push_back(halves[0]);
            words.push_back(halves[1]);
            break;
        }
        case catalogue::Kind::Text:
        case catalogue::Kind::Name:
            words.push_back(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(channel ? zero : one)));
            break;
        }
    }
    return words;
}

std::uint32_t bytes_removed_by(const catalogue::Function& f)
{
    return f.convention == catalogue::Convention::Std ? static_cast<std::uint32_t>(f.arg_bytes()) : 0u;
}

}  // namespace fictif::host
