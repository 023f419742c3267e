// A driver's settings: the file <driver>.ini beside the driver's own file
// (a copy renamed bench3.dll reads bench3.ini; libbench3.so reads
// bench3.ini too), read on first use, never while loading, then looked at
// again at most every 250 ms and applied when it changed, while the host
// runs. A changed file with problems is refused whole: the settings in
// force stay, and the new file's problems show in the detail.
//
//   const fictif::kit::Settings& s = fictif::kit::settings();
//   const long long port = s.integer("link", "port");
//
// Each value is the file's, or the default its device file declares for
// it (setting_keys.h). What the file gets wrong is not silent: a bad value,
// an unknown key, a malformed line or a file that cannot be read is a
// problem ("labmeter.ini:3: port: not a number"), which the driver's
// stddetail shows, and the trace too.
#ifndef FICTIF_KIT_SETTINGS_SETTINGS_H
#define FICTIF_KIT_SETTINGS_SETTINGS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "monotonic_ticks.h"
#include "setting_keys.h"

namespace fictif::kit {

class Settings {
public:
    // One key's value as read. Text values are views into the settings'
    // own copy of the file, valid while the driver is loaded.
    struct Entry {
        std::string_view section;
        std::string_view key;
        std::string_view value;
        int line;
    };

    // The settings of `text`, read from a file named `file_name` (for the
    // problems) against `declared` and the kit's own keys. Reads in place:
    // `text` must outlive the settings.
    Settings(std::string_view text, std::string_view file_name, std::span<const SettingKey> declared);
    Settings() = default;

    // The value of a declared key: the file's if it holds a good one, else
    // the declared default. A key that is not declared reads as the empty
    // text, 0 or off.
    std::string_view text(std::string_view section, std::string_view key) const;
    long long integer(std::string_view section, std::string_view key) const;
    double number(std::string_view section, std::string_view key) const;
    bool flag(std::string_view section, std::string_view key) const;
    // A word key's word, as its place in the key's words from 0 ("odd" of
    // "none|even|odd" is 2); -1 for a key that is not a word key.
    int word(std::string_view section, std::string_view key) const;
    // Whether the file holds this key at all.
    bool has(std::string_view section, std::string_view key) const;
    // The file's line of this key, from 1; 0 if the file does not give it.
    int line(std::string_view section, std::string_view key) const;

    // Every entry, in the file's order: a device with a section per channel
    // finds its sections here.
    std::span<const Entry> entries() const { return {entries_, entry_count_}; }

    // The problems, "; " between them, or "" if there are none.
    const char* problems() const { return problems_; }
    // The settings file's name, as the problems name it ("labmeter.ini").
    const char* file_name() const { return file_name_; }

    // Records a problem of the file's: by the loader (cannot be read), and
    // by the reading itself.
    void add_problem(std::string_view where, int line, std::string_view what);

    // Entries past this many are a problem, not read.
    static constexpr std::size_t kMaxEntries = 256;

private:
    const SettingKey* declared_key(std::string_view section, std::string_view key) const;
    // For a key before any section header: the declared key of that name in
    // a section of its own, whose header the file lacks.
    const SettingKey* missing_header(std::string_view key) const;
    const Entry* found(std::string_view section, std::string_view key) const;

    std::span<const SettingKey> declared_;
    Entry entries_[kMaxEntries]{};
    std::size_t entry_count_ = 0;
    char problems_[512] = "";
    std::size_t problems_size_ = 0;
    std::size_t problems_dropped_ = 0;
    char file_name_[128] = "";
};

// The driver's settings in force, read on the first call (from any
// thread; the others wait for it). A changed file gives another object: a
// reference is good for the call it was taken in (every slot outlives a
// change by 250 ms at the least); a value a device keeps across calls it
// reads again when settings_generation() changes.
const Settings& settings();

// 1 once the settings are read, one more each time changed settings are
// applied: an atomic load, to compare at each call.
namespace settings_detail {
extern std::atomic<unsigned> generation;
unsigned loaded_generation();  // reads the settings first
}  // namespace settings_detail
inline unsigned settings_generation()
{
    const unsigned generation = settings_detail::generation.load(std::memory_order_acquire);
    if (generation == 0) [[unlikely]] return settings_detail::loaded_generation();
    return generation;
}

// The kit's gate at the start of every call of a driver with settings:
// looks at the settings file if 250 ms have passed since the last look,
// and applies it if it changed; then, for a reading or a write
// (`operation`, kit::Operation, of `channel`), acts on the faults on
// (faults.h): true when the call is to give no answer. Between looks, with
// no fault on, it costs a coarse clock reading and a comparison, and no
// system call.
namespace settings_detail {
// On the coarse clock (monotonic_coarse_ms); 0 while a fault is on, so that
// every call takes the slow path.
extern std::atomic<std::int64_t> gate;
bool attend(int operation, int channel);
}  // namespace settings_detail
inline constexpr int kNoOperation = -1;  // a name, the title, the detail: no fault applies
inline bool attend_to_settings(int operation, int channel)
{
    if (monotonic_coarse_ms() >= settings_detail::gate.load(std::memory_order_relaxed)) [[unlikely]]
        return settings_detail::attend(operation, channel);
    return false;
}

// Reads a value as its type, as the settings do: the whole text must be
// the value. False if it is not one.
bool read_integer(std::string_view text, long long& value);
bool read_number(std::string_view text, double& value);
bool read_flag(std::string_view text, bool& value);
// A word's place in `words` ("input|holding"), whatever its case; -1 if it
// is none of them.
int read_word(std::string_view text, std::string_view words);

}  // namespace fictif::kit

#endif
