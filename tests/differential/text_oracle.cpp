// The C library's answers for a text, the reference the text flavour is compared with.
#include "text_oracle.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fictif::test {
std::string narrowed_fixed6(double d)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(static_cast<float>(d)));
    return buffer;
}

int truncated_to_int(double d)
{
    // Both bounds are exclusive: -2147483648.9 still truncates to INT_MIN, while the cast below is
    // never given a double it has no defined result for.
    if (std::isnan(d) || d <= -2147483649.0 || d >= 2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

OracleAnswer oracle_answer(const std::string& text)
{
    OracleAnswer a;
    a.parsed = std::strtod(text.c_str(), nullptr);
    a.value_text = narrowed_fixed6(a.parsed);
    a.relay_text = narrowed_fixed6(truncated_to_int(a.parsed));
    return a;
}

bool same_parse(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace fictif::test
