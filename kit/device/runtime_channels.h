// Channels a device describes when it loads, rather than in name tables:
// the counts of each kind, the names, the title and the detail, read from a
// script, a configuration file or the instrument itself.
//
// A device file gives, in place of the name tables, title and detail:
//
//   static const fictif::kit::Channels& channels();   // the current description
//
// and describes its device by publishing a ChannelDescription to a
// ChannelRegistry of its own:
//
//   static inline fictif::kit::ChannelRegistry registry;   // constant-initialised
//   static const fictif::kit::Channels& channels() { load_if_needed(); return registry.current(); }
//
// The kit then reads the counts and names from channels() at each call; an
// operation the device gives is called only for a channel below its kind's
// count, as with name tables.
#ifndef FICTIF_KIT_RUNTIME_CHANNELS_H
#define FICTIF_KIT_RUNTIME_CHANNELS_H

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "most_channels.h"

namespace fictif::kit {

// The kinds of channel, in the order of the interface's name operations.
enum class Kind { analog_input, analog_output, binary_input, relay };
inline constexpr int kKindCount = 4;

// What the device says of itself, in UTF-8: names of each kind's channels
// (channel 0 first; their number is the count), title and detail.
struct ChannelDescription {
    std::string title;
    std::string detail;
    std::array<std::vector<std::string>, kKindCount> names;

    std::vector<std::string>& of(Kind kind) { return names[static_cast<std::size_t>(kind)]; }
    const std::vector<std::string>& of(Kind kind) const { return names[static_cast<std::size_t>(kind)]; }
};

// The device as the host sees it: Windows-1252 texts, each name at one
// address. Published once and never changed.
struct Channels {
    const char* title = "";
    const char* detail = "";
    std::array<int, kKindCount> counts{};
    std::array<const char* const*, kKindCount> names{};
    const Channels* previous = nullptr;  // the description this one replaced

    int count(Kind kind) const { return counts[static_cast<std::size_t>(kind)]; }
    // The name of `channel`, or the empty name outside the kind.
    const char* name(Kind kind, int channel) const
    {
        const auto k = static_cast<std::size_t>(kind);
        if (static_cast<unsigned>(channel) >= static_cast<unsigned>(counts[k])) return "";
        return names[k][static_cast<std::size_t>(channel)];
    }
};

// The descriptions of one device. publish() is called by one thread at a
// time (under the device's own lock); current() from any thread, at any
// time. A text keeps its address for the driver's life: a host may hold a
// name it was given across a reload, and a name the new description gives
// again is the same pointer. Every text published is kept, which costs a
// teacher's edits of a script a few bytes each.
class ChannelRegistry {
public:
    constexpr ChannelRegistry() = default;
    ~ChannelRegistry();
    ChannelRegistry(const ChannelRegistry&) = delete;
    ChannelRegistry& operator=(const ChannelRegistry&) = delete;

    // The description published last; no channels and empty texts before
    // the first.
    const Channels& current() const { return *current_.load(std::memory_order_acquire); }

    // Converts `description` to Windows-1252 (a character the code page
    // lacks becomes "?") and makes it current. A kind beyond
    // kMostChannelsPerKind keeps its first kMostChannelsPerKind names.
    void publish(const ChannelDescription& description);

private:
    struct Texts;
    static constexpr Channels kNone{};
    std::atomic<const Channels*> current_{&kNone};
    Texts* texts_ = nullptr;  // every text published, made at the first publish
};

// `utf8` in Windows-1252: each character the code page has becomes its
// byte, each other character, each malformed sequence and NUL become "?".
std::string cp1252_from_utf8(const std::string& utf8);

// Whether `text` is well-formed UTF-8 throughout.
bool is_utf8(const std::string& text);

// `cp1252` in UTF-8: each byte its character; the five bytes the code page
// leaves undefined become U+FFFD.
std::string utf8_from_cp1252(const std::string& cp1252);

}  // namespace fictif::kit

#endif
