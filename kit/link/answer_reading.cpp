// What an instrument's answer means: a number in SCPI's forms with or
// without its unit, or one word of a list.
#include <cstddef>

#include "link.h"
#include "settings.h"

namespace fictif::kit {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Folds ASCII letters only, so word matching does not depend on the host's locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The result is a view into the caller's text, so it is valid only as long as that text. A '\r' is
// dropped at the end but not at the start.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The length of the number at the start of `text`: a sign, digits with a
// point, an exponent; 0 if there is none. "2.5E" is 2.5 and the unit "E".
std::size_t number_length(std::string_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // Digits on either side of the point count together, so "5." and ".5" are numbers, while "+"
    // and "." give 0.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // A second index looks ahead, and the length grows only once an exponent digit is seen. In
        // "1e+" none follows, so the length stays 1 and "e+" is left to the caller.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && is_digit(text[j])) {
            while (j < text.size() && is_digit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

bool same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

}  // namespace

bool read_scpi_number(std::string_view text, double& value)
{
    text = trimmed(text);
    const std::size_t length = number_length(text);
    if (length == 0) return false;
    // "12.5 mA" has a number of length 4 and the unit "mA". Anything but letters here refuses the
    // whole text, so "1,2" is not taken for 1.
    std::string_view unit = trimmed(text.substr(length));
    for (const char c : unit)
        if (!is_letter(c)) return false;
    // Read into a local first, so that `value` is untouched whenever the result is false.
    double read = 0;
    if (!read_number(text.substr(0, length), read)) return false;
    // SCPI answers 9.91E37 for "not a number" and 9.9E37 for an overflow.
    if (!(read > -9.9e37 && read < 9.9e37)) return false;
    value = read;
    return true;
}

bool answer_is_one_of(std::string_view answer, std::string_view words)
{
    answer = trimmed(answer);
    if (answer.size() >= 2 && answer.front() == '"' && answer.back() == '"') answer = trimmed(answer.substr(1, answer.size() - 2));
    if (answer.empty()) return false;
    double answer_number = 0;
    // The number must fill the whole answer: "+1.0" can match the word "1", but "1V" is compared
    // only as a word.
    const bool answer_is_number = read_scpi_number(answer, answer_number) && number_length(answer) == answer.size();
    while (!words.empty()) {
        const std::size_t comma = words.find(',');
        const std::string_view word = trimmed(words.substr(0, comma));
        // Moves on before the tests below, so that skipping an empty entry, as in "1,,ON", cannot
        // repeat it forever.
        words = comma == std::string_view::npos ? std::string_view() : words.substr(comma + 1);
        if (word.empty()) continue;
        if (same_word(answer, word)) return true;
        double word_number = 0;
        if (answer_is_number && number_length(word) == word.size() && read_scpi_number(word, word_number) &&
            word_number == answer_number)
            return true;
    }
    return false;
}

// Skips empty entries like answer_is_one_of(), and gives an empty view if the list has no word.
// The view points into `words`.
std::string_view first_word(std::string_view words)
{
    while (!words.empty()) {
        const std::size_t comma = words.find(',');
        const std::string_view word = trimmed(words.substr(0, comma));
        if (!word.empty()) return word;
        words = comma == std::string_view::npos ? std::string_view() : words.substr(comma + 1);
    }
    return {};
}

}  // namespace fictif::kit
