// Strict reading of the probe's command-line numbers: the whole word must
// be the number, or it is refused.
#ifndef FICTIF_PROBE_NUMBER_WORDS_H
#define FICTIF_PROBE_NUMBER_WORDS_H

#include <optional>
#include <string>

namespace fictif::probe {

std::optional<int> read_int(const std::string& word);
// Decimal or hexadecimal ("0x1p-3"), "inf", "nan", with an optional sign.
std::optional<double> read_double(const std::string& word);

}  // namespace fictif::probe

#endif
