// How a settings file's texts become a link's options, for the kit's link
// and for a driver that reads its own file (fictif_scpi).
#ifndef FICTIF_KIT_LINK_OPTION_TEXT_H
#define FICTIF_KIT_LINK_OPTION_TEXT_H

#include <cstddef>
#include <string_view>

namespace fictif::kit {

// `text` into `out`, NUL-terminated, cut to fit `capacity`.
void copy_text(char* out, std::size_t capacity, std::string_view text);

// A terminator as the file writes it: \n, \r\n, \r become the
// bytes, anything else is taken as it is, and nothing is "\n".
void read_terminator(char (&out)[4], std::string_view written);

}  // namespace fictif::kit

#endif
