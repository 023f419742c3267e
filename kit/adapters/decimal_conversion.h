// fast_float's correctly rounded conversion, for the decimal numbers the
// reader's exact path cannot take.
#ifndef FICTIF_ADAPTERS_DECIMAL_CONVERSION_H
#define FICTIF_ADAPTERS_DECIMAL_CONVERSION_H

namespace fictif {

// The value of the decimal number [first, last): digits with an optional
// point and exponent, no sign, as the reader found them. The value comes
// back through memory, off the x87 stack.
void convert_decimal(const char* first, const char* last, double& value);

}  // namespace fictif

#endif
