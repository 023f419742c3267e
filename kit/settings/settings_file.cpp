// The driver's settings file, read from beside the driver with the C
// runtime's fopen (a stream library would cost the driver a megabyte): on
// first use, then looked at again at most every 250 ms, from a call of the
// host's, and applied when it changed. A changed file with problems is
// refused whole: the last good settings stay, and its problems show in the
// detail until the file changes again.
//
// The settings live in three slots, each a copy of a file's text and the
// Settings read from it: the current one, maybe a refused one, and a spare
// that the next change is read into. A slot is written again only at the
// second change after it stopped being current, 250 ms later at the least,
// so that a call that took the settings before a change reads whole ones.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "declared_settings.h"
#include "driver_file.h"
#include "faults.h"
#include "fp_environment.h"
#include "lock.h"
#include "monotonic_ticks.h"
#include "settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace fictif::kit {

namespace settings_detail {
constinit std::atomic<std::int64_t> gate{0};
constinit std::atomic<unsigned> generation{0};
}  // namespace settings_detail

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr int kLookEveryMs = 250;

struct Slot {
    char text[kMaxFileSize + 1];
    std::size_t size;
    bool read;  // the file could be read (or was absent, which reads as empty)
    alignas(Settings) unsigned char storage[sizeof(Settings)];
    Settings* settings;
};
Slot slots[3];
constinit std::atomic<Settings*> current{nullptr};
using settings_detail::generation;
int current_slot = 0;    // under look_lock
int refused_slot = -1;   // under look_lock; -1: none
int next_spare = 1;      // under look_lock
bool current_good = false;  // the current settings had no problems; under look_lock
constinit Lock look_lock;
constinit std::atomic<bool> looking{false};
constinit std::atomic<std::int64_t> next_look{0};  // coarse ms

// The gate opens at the next look, or at every call while a fault is on.
void set_gate()
{
    settings_detail::gate.store(fault_detail::on.load(std::memory_order_relaxed) ? 0 : next_look.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
}

// Details handed out, each kept until this many more have been made.
constexpr std::size_t kDetails = 8;
constexpr std::size_t kDetailCapacity = 1024;
char details[kDetails][kDetailCapacity];  // under look_lock
std::size_t next_detail = 0;

// Appends `text` to the NUL-terminated `out` of `capacity` bytes, as much
// as fits. (printf's family would bring the MinGW runtime's own printf.)
void append(char* out, std::size_t capacity, const char* text)
{
    std::size_t n = std::strlen(out);
    while (*text && n + 1 < capacity) out[n++] = *text++;
    out[n] = '\0';
}

// The file into `slot`, and the settings read from it: its problems are
// the reader's, a file that cannot be read, and a [faults] item that
// names no operation.
void read_into(Slot& slot)
{
    char name[300] = "";
    append(name, sizeof name, driver_stem());
    append(name, sizeof name, ".ini");

    slot.size = 0;
    slot.read = true;
    const char* problem = nullptr;
    errno = 0;
    if (std::FILE* file = open_beside_driver(".ini", "rb")) {
        slot.size = std::fread(slot.text, 1, sizeof slot.text, file);
        if (std::ferror(file)) {
            problem = "cannot be read";
            slot.size = 0;
            slot.read = false;
        } else if (slot.size > kMaxFileSize) {
            problem = "larger than 64 KB: not read";
            slot.size = 0;
            slot.read = false;
        }
        std::fclose(file);
    } else if (errno != ENOENT) {
        problem = "cannot be opened";
        slot.read = false;
    }
    if (slot.settings) slot.settings->~Settings();
    slot.settings = new (slot.storage) Settings(std::string_view(slot.text, slot.size), name, declared_setting_keys());
    if (problem) slot.settings->add_problem({}, 0, problem);
    check_faults(*slot.settings);
}

bool same_text(const Slot& a, const Slot& b)
{
    return a.read == b.read && a.size == b.size && std::memcmp(a.text, b.text, a.size) == 0;
}

void make_current(int index)
{
    current_slot = index;
    current_good = !*slots[index].settings->problems();
    apply_faults(*slots[index].settings);
    current.store(slots[index].settings, std::memory_order_release);
    generation.fetch_add(1, std::memory_order_release);
}

void load()
{
    // Reading numbers may raise inexact: the host's flags stay its own.
    const MaskedFloatingEnvironment guard;
    read_into(slots[0]);
    make_current(0);
    next_look.store(monotonic_coarse_ms() + kLookEveryMs, std::memory_order_relaxed);
    set_gate();
}

#ifdef _WIN32
INIT_ONCE load_once = INIT_ONCE_STATIC_INIT;
BOOL CALLBACK load_callback(PINIT_ONCE, PVOID, PVOID*)
{
    const LockGuard hold(look_lock);
    load();
    return TRUE;
}
void ensure_loaded() { InitOnceExecuteOnce(&load_once, load_callback, nullptr, nullptr); }
#else
pthread_once_t load_once = PTHREAD_ONCE_INIT;
void load_locked()
{
    const LockGuard hold(look_lock);
    load();
}
void ensure_loaded() { pthread_once(&load_once, load_locked); }
#endif

// The spare slot: neither current nor refused, the one left longest.
int spare_slot()
{
    for (int i = 0; i < 3; ++i) {
        const int candidate = (next_spare + i) % 3;
        if (candidate != current_slot && candidate != refused_slot) {
            next_spare = (candidate + 1) % 3;
            return candidate;
        }
    }
    return (current_slot + 1) % 3;  // not reached: three slots, two taken at most
}

void look_locked()
{
    const int spare = spare_slot();
    Slot& candidate = slots[spare];
    read_into(candidate);
    if (same_text(candidate, slots[current_slot])) {
        refused_slot = -1;  // back to the file in force
        return;
    }
    if (refused_slot >= 0 && same_text(candidate, slots[refused_slot])) return;
    if (!*candidate.settings->problems() || !current_good) {
        // Good settings, or settings as bad as those they replace, which
        // never were good: the new file's are the ones in force.
        refused_slot = -1;
        make_current(spare);
    } else {
        refused_slot = spare;
    }
}

}  // namespace

const Settings& settings()
{
    ensure_loaded();
    return *current.load(std::memory_order_acquire);
}

unsigned settings_detail::loaded_generation()
{
    ensure_loaded();
    return generation.load(std::memory_order_acquire);
}

bool settings_detail::attend(int operation, int channel)
{
    ensure_loaded();
    const std::int64_t now = monotonic_coarse_ms();
    // One thread looks; the others go on with the settings in force.
    if (now >= next_look.load(std::memory_order_relaxed) && !looking.exchange(true, std::memory_order_acquire)) {
        if (now >= next_look.load(std::memory_order_relaxed)) {
            next_look.store(now + kLookEveryMs, std::memory_order_relaxed);
            const LockGuard hold(look_lock);
            const MaskedFloatingEnvironment guard;
            look_locked();
            set_gate();
        }
        looking.store(false, std::memory_order_release);
    }
    if (operation < 0 || !fault_detail::on.load(std::memory_order_acquire)) return false;
    return fault_detail::fault(static_cast<Operation>(operation), channel);
}

const char* detail_with_problems(const char* detail)
{
    ensure_loaded();
    char faults[400];
    fault_text(faults, sizeof faults);
    const LockGuard hold(look_lock);
    const char* problems = slots[current_slot].settings->problems();
    const bool refused = refused_slot >= 0;
    if (refused) problems = slots[refused_slot].settings->problems();
    if (!*problems && !faults[0]) return detail;
    char* out = details[next_detail];
    next_detail = (next_detail + 1) % kDetails;
    out[0] = '\0';
    append(out, kDetailCapacity, detail);
    if (*problems) {
        append(out, kDetailCapacity, out[0] ? " [" : "[");
        append(out, kDetailCapacity, problems);
        if (refused) append(out, kDetailCapacity, "; not applied: the last good settings stay");
        append(out, kDetailCapacity, "]");
    }
    if (faults[0]) {
        append(out, kDetailCapacity, out[0] ? " [" : "[");
        append(out, kDetailCapacity, faults);
        append(out, kDetailCapacity, "]");
    }
    return out;
}

}  // namespace fictif::kit
