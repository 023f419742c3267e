// Windows-1252 texts for a UTF-8 terminal.
#ifndef FICTIF_HOST_CP1252_H
#define FICTIF_HOST_CP1252_H

#include <string>

namespace fictif::host {

// `text` (Windows-1252) as UTF-8. Bytes the code page leaves undefined
// become U+FFFD.
std::string utf8_from_cp1252(const std::string& text);

// Characters a terminal shows for a UTF-8 text (one per code point).
std::size_t display_width(const std::string& utf8);

}  // namespace fictif::host

#endif
