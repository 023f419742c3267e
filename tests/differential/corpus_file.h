// The differential corpus on disk: one case per line, the text in hex (it
// may hold any byte but NUL), then the oracle's answers:
//   <hex text> TAB <parsed double, 16 hex digits> TAB <value text> TAB <relay text>
#ifndef FICTIF_TESTS_CORPUS_FILE_H
#define FICTIF_TESTS_CORPUS_FILE_H

#include <cstdint>
#include <string>

namespace fictif::test {

struct CorpusCase {
    std::string text;
    std::uint64_t parsed_bits;
    std::string value_text;
    std::string relay_text;
};

std::string format_case(const CorpusCase& c);
// False for a line that is not a case.
bool parse_case(const std::string& line, CorpusCase& c);

}  // namespace fictif::test

#endif
