// The INI reader: one pass over the text, one line at a time.
#include "ini_reader.h"

namespace fictif::kit {
namespace {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }

// text[begin, end), end clamped to the text. string_view's own way throws
// for a bad position, and any throw links the C++ runtime's exception
// machinery (a quarter of a megabyte) into the driver.
std::string_view part(std::string_view text, std::size_t begin, std::size_t end = std::string_view::npos)
{
    if (end > text.size()) end = text.size();
    return begin < end ? std::string_view(text.data() + begin, end - begin) : std::string_view();
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The text before a comment that follows a blank: "5025 ; the port" is
// "5025 ". A `;` or `#` inside a word ("a;b", "#3") is kept.
std::string_view before_comment(std::string_view text)
{
    for (std::size_t i = 1; i < text.size(); ++i) {
        if ((text[i] == ';' || text[i] == '#') && is_blank(text[i - 1])) return part(text, 0, i);
    }
    return text;
}

}  // namespace

IniReader::IniReader(std::string_view text) : rest_(text)
{
    if (rest_.starts_with("\xEF\xBB\xBF")) rest_.remove_prefix(3);
}

bool IniReader::next(IniLine& line)
{
    while (!rest_.empty()) {
        const std::size_t end = rest_.find('\n');
        std::string_view text = part(rest_, 0, end);
        rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
        ++number_;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        text = trimmed(text);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;

        line = IniLine{};
        line.number = number_;
        if (text.find('\0') != std::string_view::npos) {
            line.section = section_;
            line.problem = "a NUL byte in the line";
            return true;
        }
        if (text.front() == '[') {
            const std::size_t close = text.find(']');
            line.section = section_;
            if (close == std::string_view::npos) {
                line.problem = "a section without ]";
                return true;
            }
            if (!trimmed(before_comment(part(text, close + 1))).empty()) {
                line.problem = "text after the section's ]";
                return true;
            }
            const std::string_view name = trimmed(part(text, 1, close));
            if (name.empty()) {
                line.problem = "a section without a name";
                return true;
            }
            section_ = name;
            line.kind = IniLine::Kind::section;
            line.section = name;
            line.name = name;
            return true;
        }
        line.section = section_;
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            line.problem = "not key = value";
            return true;
        }
        line.name = trimmed(part(text, 0, equals));
        if (line.name.empty()) {
            line.problem = "no key before =";
            return true;
        }
        line.value = trimmed(before_comment(part(text, equals + 1)));
        line.kind = IniLine::Kind::entry;
        return true;
    }
    return false;
}

}  // namespace fictif::kit
