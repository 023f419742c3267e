// Numbers and texts of a trace line in a form that reads back exactly: a
// double as the shortest of 15, 16 or 17 significant digits that reads
// back as the same bits (a NaN with its payload), a text quoted with its
// every byte kept. What a trace holds can thus be replayed.
#ifndef FICTIF_KIT_TRACE_EXACT_TEXT_H
#define FICTIF_KIT_TRACE_EXACT_TEXT_H

#include <cstddef>
#include <string_view>

#include "trace_text.h"

namespace fictif::kit {

// 2.5, -0.001, 3.3300000000000001e+20, 5e-324, inf, -inf, nan, -nan (the
// default quiet NaNs), nan(0x8000000000001) (any other NaN: its sign and
// its 52 fraction bits, the quiet bit among them). Integer arithmetic only:
// no floating-point flag of the host's changes.
void put_exact_number(LineText& out, double value);

// The double put_exact_number wrote at the start of `text`; false if the
// text is not one.
bool read_exact_number(std::string_view text, double& value);

// A Windows-1252 text between single quotes: printable ASCII as it is, a
// backslash as \\, a character above 127 as its UTF-8 (so that the trace
// is UTF-8 text), a control byte or a byte Windows-1252 leaves undefined
// as \xHH. At most `limit` bytes of the text; a longer one ends in '...
// after its quote. A null text is null, unquoted.
void put_quoted_text(LineText& out, const char* text, std::size_t limit);

// The bytes put_quoted_text wrote for `quoted` (with its quotes) into `out`
// (NUL-terminated); false if `quoted` is not such a text or does not fit.
// `is_null` tells a null text from the empty one.
bool read_quoted_text(std::string_view quoted, char* out, std::size_t capacity, bool& is_null);

}  // namespace fictif::kit

#endif
