// What the C library answers for a text given to the text flavour: glibc's
// strtod, narrowed to float, printed with "%f". The reference that the
// library's own parsing and formatting are compared with.
#ifndef FICTIF_TESTS_TEXT_ORACLE_H
#define FICTIF_TESTS_TEXT_ORACLE_H

#include <string>

namespace fictif::test {

struct OracleAnswer {
    double parsed;           // strtod(text)
    std::string value_text;  // "%f" of (float)parsed: what stdsadstr("0", text) returns
    std::string relay_text;  // "%f" of the relay value text truncated: stdsbstr("0", text)
};

// The int a double stands for as a channel or relay value: truncation
// toward zero, INT_MIN for NaN and for values outside the int range.
int truncated_to_int(double d);

// printf("%f") of `d` narrowed to float: how the text flavour must print a
// result.
std::string narrowed_fixed6(double d);

// Requires the "C" locale and round-to-nearest, as a program starts.
OracleAnswer oracle_answer(const std::string& text);

// Whether two parsed doubles agree: bit for bit, NaN payloads included.
bool same_parse(double a, double b);

}  // namespace fictif::test

#endif
