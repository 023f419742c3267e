// Lines of a text screen, cut and aligned by characters.
#include "terminal/screen_text.h"

#include <cstdio>

#include "cp1252.h"

namespace fictif::probe {

std::string fitted(const std::string& text, std::size_t width)
{
    const std::size_t n = host::display_width(text);
    if (n <= width) return text + std::string(width - n, ' ');
    if (width == 0) return "";
    std::string out;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == width - 1) break;
        out += text[i];
    }
    return out + "\u2026";
}

std::vector<std::string> wrapped(const std::string& text, std::size_t width, std::size_t most_lines)
{
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty() && lines.size() < most_lines) {
        if (host::display_width(rest) <= width || lines.size() + 1 == most_lines) {
            lines.push_back(host::display_width(rest) <= width ? rest : fitted(rest, width));
            break;
        }
        // The last space that leaves the line within the width, or a cut.
        std::size_t cut = 0, seen = 0, last_space = std::string::npos;
        for (; cut < rest.size(); ++cut) {
            if ((static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) continue;
            if (seen == width) break;
            if (rest[cut] == ' ') last_space = cut;
            ++seen;
        }
        if (cut < rest.size() && rest[cut] == ' ') last_space = cut;
        const std::size_t end = last_space != std::string::npos && last_space > 0 ? last_space : cut;
        lines.push_back(rest.substr(0, end));
        const std::size_t next = rest.find_first_not_of(' ', end);
        rest = next == std::string::npos ? "" : rest.substr(next);
    }
    return lines;
}

std::string right_aligned(const std::string& text, std::size_t width)
{
    const std::size_t n = host::display_width(text);
    return n >= width ? text : std::string(width - n, ' ') + text;
}

std::string printed(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

}  // namespace fictif::probe
