// The check's state written as the text one worker hands the next, and read back.
#include "check/check_state.h"

#include <charconv>
#include <cstdio>
#include <sstream>

#include "driver/number_words.h"
#include "driver/format.h"

namespace fictif::probe {
namespace {

// Turns a check's progress, saved outputs and faulted calls into one line of text and parses it
// back; a decoder gives nothing at the first part it refuses. The separators nest: '|' between the
// three sections, ';' between items, a space between fields, ',' and ':' among the slow calls.
// Nothing is escaped, so a faulted call may hold neither ';' nor '|'. The progress comes last, and
// its slowest call last within it, so that this one text may hold them all.
template <typename T>
bool read_whole(const std::string& word, T& value)
{
    const auto end = word.data() + word.size();
    // For "12x" from_chars stops at the x, short of the end, and the word is refused. An empty
    // word needs its own test, as there the start is already the end.
    return !word.empty() && std::from_chars(word.data(), end, value).ptr == end;
}

// Empty parts are kept: "a;;b" gives three, and an empty text gives one empty part, so a caller
// with a possibly empty list must test for that first.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

}  // namespace

// "topic next passed failed timed slow_calls slow slowest_ms slowest
// call", the slow calls as "index:ms,index:ms" ("-" for none), the call
// last since it may hold spaces.
std::string encode_progress(const TopicProgress& p)
{
    std::string slow;
    for (const auto& s : p.slow) {
        // To a hundredth of a millisecond, so that the progress stays
        // within the short line a fault report carries.
        char ms[32];
        std::snprintf(ms, sizeof ms, "%.2f", s.ms);
        if (!slow.empty()) slow += ',';
        slow += std::to_string(s.index);
        slow += ':';
        slow += ms;
    }
    // No slow calls are written as "-", because an empty word would split into one empty item,
    // which the decoder refuses.
    return std::to_string(p.topic) + " " + std::to_string(p.next_call) + " " + std::to_string(p.passed) + " " +
           std::to_string(p.failed) + " " + std::to_string(p.timed) + " " + std::to_string(p.slow_calls) + " " +
           (slow.empty() ? "-" : slow) + " " + format_double(p.slowest_ms) + " " + p.slowest_call;
}

std::optional<TopicProgress> decode_progress(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t start = 0;
    // Cuts exactly eight words and leaves the rest, spaces included, as the call: "0 3 2 1 3 0 -
    // 0.5 stdsad(0, 2.5)" ends in "stdsad(0, 2.5)". The eighth space must be there even when the
    // call is empty.
    for (int i = 0; i < 8; ++i) {
        const std::size_t space = text.find(' ', start);
        if (space == std::string::npos) return std::nullopt;
        words.push_back(text.substr(start, space - start));
        start = space + 1;
    }
    TopicProgress p;
    const auto slowest = read_double(words[7]);
    if (!read_whole(words[0], p.topic) || !read_whole(words[1], p.next_call) || !read_whole(words[2], p.passed) ||
        !read_whole(words[3], p.failed) || !read_whole(words[4], p.timed) || !read_whole(words[5], p.slow_calls) || !slowest)
        return std::nullopt;
    for (const auto& item : words[6] == "-" ? std::vector<std::string>{} : split(words[6], ',')) {
        const auto colon = item.find(':');
        SlowCall s{};
        const auto ms = colon == std::string::npos ? std::nullopt : read_double(item.substr(colon + 1));
        // An item past the limit is refused, so a decoded list is never longer than
        // kMostSlowCallsKept.
        if (!ms || !read_whole(item.substr(0, colon), s.index) || p.slow.size() == kMostSlowCallsKept) return std::nullopt;
        s.ms = *ms;
        p.slow.push_back(s);
    }
    p.slowest_ms = *slowest;
    p.slowest_call = text.substr(start);
    return p;
}

// "rsad 1 2.5", "rsad 2 -" for no answer, "... f" when faulted.
std::string encode_output(const SavedOutput& o)
{
    return o.read_back + " " + std::to_string(o.channel) + " " + (o.value ? format_double(*o.value) : "-") +
           (o.faulted ? " f" : "");
}

std::optional<SavedOutput> decode_output(const std::string& text)
{
    const auto words = split(text, ' ');
    if (words.size() < 3 || words.size() > 4 || words[0].empty() || (words.size() == 4 && words[3] != "f")) return std::nullopt;
    SavedOutput o;
    o.read_back = words[0];
    if (!read_whole(words[1], o.channel)) return std::nullopt;
    // Only "-" means no answer; another word that is not a number refuses the whole output, rather
    // than passing for a missing value.
    if (words[2] != "-") {
        o.value = read_double(words[2]);
        if (!o.value) return std::nullopt;
    }
    o.faulted = words.size() == 4;
    return o;
}

// "<output>;<output>...|<call>;<call>...|<progress>".
std::string encode_state(const CheckState& s)
{
    std::string text;
    for (const auto& o : s.outputs) {
        if (!text.empty()) text += ';';
        text += encode_output(o);
    }
    text += '|';
    for (std::size_t i = 0; i < s.faulted_calls.size(); ++i) {
        if (i) text += ';';
        text += s.faulted_calls[i];
    }
    text += '|';
    return text + encode_progress(s.progress);
}

std::optional<CheckState> decode_state(const std::string& text)
{
    const std::size_t bar = text.find('|');
    // Without a first bar the search is not made, since npos + 1 wraps to 0; the one test below
    // then covers both bars.
    const std::size_t second = bar == std::string::npos ? bar : text.find('|', bar + 1);
    if (second == std::string::npos) return std::nullopt;
    CheckState s;
    // A bar at position 0 means no outputs: splitting the empty text would give one empty item,
    // and decode_output() would refuse the state.
    for (const auto& part : bar ? split(text.substr(0, bar), ';') : std::vector<std::string>{}) {
        const auto o = decode_output(part);
        if (!o) return std::nullopt;
        s.outputs.push_back(*o);
    }
    // In "||..." the bars are at 0 and 1, so the list stays empty instead of holding one call
    // without a name.
    if (second > bar + 1) s.faulted_calls = split(text.substr(bar + 1, second - bar - 1), ';');
    const auto p = decode_progress(text.substr(second + 1));
    if (!p) return std::nullopt;
    s.progress = *p;
    return s;
}

}  // namespace fictif::probe
