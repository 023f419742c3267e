// Lines of a text screen: UTF-8 texts cut or padded to a width in
// characters, as the terminal shows one character per code point.
#ifndef FICTIF_PROBE_TERMINAL_SCREEN_TEXT_H
#define FICTIF_PROBE_TERMINAL_SCREEN_TEXT_H

#include <cstddef>
#include <string>
#include <vector>

namespace fictif::probe {

// `text` cut or padded to `width` characters; a cut ends in "…".
std::string fitted(const std::string& text, std::size_t width);

// `text` in lines of at most `width` characters, broken at spaces (a word
// longer than a line is cut), at most `most_lines` of them: the last one
// ends in "…" when the text goes on.
std::vector<std::string> wrapped(const std::string& text, std::size_t width, std::size_t most_lines);

// `text` right-aligned in `width` characters (as it is when wider).
std::string right_aligned(const std::string& text, std::size_t width);

// `v` by a printf format of one double: printed("%.4f", v).
std::string printed(const char* format, double v);

}  // namespace fictif::probe

#endif
