// A link's option texts, as the settings give them.
#include "option_text.h"

#include <cstring>

namespace fictif::kit {

void copy_text(char* out, std::size_t capacity, std::string_view text)
{
    const std::size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// "\n", "\r\n", "\r" as the settings write them; anything else as it is.
void read_terminator(char (&out)[4], std::string_view written)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < written.size() && n < 3; ++i) {
        if (written[i] == '\\' && i + 1 < written.size() && (written[i + 1] == 'n' || written[i + 1] == 'r')) {
            out[n++] = written[++i] == 'n' ? '\n' : '\r';
        } else {
            out[n++] = written[i];
        }
    }
    if (n == 0) out[n++] = '\n';
    out[n] = '\0';
}

}  // namespace fictif::kit
