// The registry of run-time descriptions, and the conversion of their UTF-8
// texts to the interface's Windows-1252 (and, for a file written in that
// code page, back).
#include "runtime_channels.h"

#include "cp1252_table.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace fictif::kit {
namespace {

char cp1252_byte(char32_t cp)
{
    const unsigned char byte = cp1252_byte_of(cp);
    return byte != 0 ? static_cast<char>(byte) : '?';
}

// The code point of the well-formed sequence at text[i] and its length, or
// length 0 where it is malformed (a stray continuation byte, a truncated,
// overlong or surrogate sequence, or one beyond U+10FFFF).
struct Decoded {
    char32_t cp;
    std::size_t length;
};
Decoded decode(const std::string& text, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t cp;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07, least = 0x10000;
    else return {0, 0};
    if (text.size() - i < length) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, length};
}

}  // namespace

std::string cp1252_from_utf8(const std::string& utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Decoded d = decode(utf8, i);
        if (d.length == 0) {
            // One "?" for the malformed byte; the next byte starts afresh.
            out += '?';
            ++i;
            continue;
        }
        out += cp1252_byte(d.cp);
        i += d.length;
    }
    return out;
}

bool is_utf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = decode(text, i);
        if (d.length == 0) return false;
        i += d.length;
    }
    return true;
}

std::string utf8_from_cp1252(const std::string& cp1252)
{
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 2);
    for (const char c : cp1252) {
        const auto byte = static_cast<std::uint8_t>(c);
        char32_t cp = cp1252_code_point(byte);
        if (cp == 0 && byte != 0) cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Every text published, each stored once: a set's elements never move.
struct ChannelRegistry::Texts {
    std::set<std::string> texts;
    std::vector<const char**> name_arrays;

    const char* intern(const std::string& utf8) { return texts.insert(cp1252_from_utf8(utf8)).first->c_str(); }
};

void ChannelRegistry::publish(const ChannelDescription& description)
{
    if (!texts_) texts_ = new Texts;
    auto* channels = new Channels;
    channels->title = texts_->intern(description.title);
    channels->detail = texts_->intern(description.detail);
    for (std::size_t k = 0; k < kKindCount; ++k) {
        const auto& names = description.names[k];
        const std::size_t count = std::min<std::size_t>(names.size(), kMostChannelsPerKind);
        const char** array = new const char*[count > 0 ? count : 1];
        for (std::size_t channel = 0; channel < count; ++channel) array[channel] = texts_->intern(names[channel]);
        texts_->name_arrays.push_back(array);
        channels->counts[k] = static_cast<int>(count);
        channels->names[k] = array;
    }
    channels->previous = current_.load(std::memory_order_relaxed);
    current_.store(channels, std::memory_order_release);
}

ChannelRegistry::~ChannelRegistry()
{
    for (const Channels* c = current_.load(std::memory_order_relaxed); c != &kNone;) {
        const Channels* previous = c->previous;
        delete c;
        c = previous;
    }
    if (texts_) {
        for (const char** array : texts_->name_arrays) delete[] array;
        delete texts_;
    }
}

}  // namespace fictif::kit
