// fast_float's conversion, through its public API, in a file of its own
// that the build compiles for size: it serves only the rare numbers of more
// than 19 significant digits or beyond the exact operands, and it is the
// largest code in a driver.
#include "decimal_conversion.h"

#include <fast_float.h>

namespace fictif {

void convert_decimal(const char* first, const char* last, double& value)
{
    value = 0.0;
    fast_float::from_chars(first, last, value, fast_float::chars_format::general);
}

}  // namespace fictif
