// Reads a text from an address a library handed out, without trusting it:
// an address that cannot be read gives nothing instead of a crash.
#ifndef FICTIF_HOST_SAFE_READ_H
#define FICTIF_HOST_SAFE_READ_H

#include <cstddef>
#include <optional>
#include <string>

namespace fictif::host {

struct ReadText {
    std::string text;   // the bytes before the terminator, or the first `bound`
    bool terminated;    // a NUL came within `bound` bytes
};

// Nothing when `address` is null or not readable.
std::optional<ReadText> read_text(const char* address, std::size_t bound);

}  // namespace fictif::host

#endif
