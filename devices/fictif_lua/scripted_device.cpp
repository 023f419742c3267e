// The script's life: found by the driver's own name, loaded on the first
// call, read again at most every 250 ms and loaded afresh when its text
// changed. The new version keeps nothing of the old but what the host last
// wrote: each output's and relay's last write the script took is made
// again, in the order the host made them, before any other call. A script
// that does not load gives no answer, its error as the detail, until its
// file changes; an operation that fails gives no answer to that call alone,
// its error shown in the detail until that operation answers again.
#include "scripted_device.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver_folder.h"
#include "fp_environment.h"
#include "lock.h"
#include "monotonic_ticks.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace scripted {
namespace {

namespace kit = fictif::kit;

static_assert(SCRIPT_MOST_CHANNELS == kit::kMostChannelsPerKind, "the engine refuses what the kit would cut");

constexpr std::int64_t kRereadMs = 250;            // how often the file is read again, at most
constexpr double kBudgetSeconds = 0.02;            // the longest a call into the script may run
constexpr std::size_t kMemoryLimit = 16u << 20;    // what the script's state may hold

// The script's file name, in UTF-8: the driver's file name without "lib"
// (an ELF library's prefix) and extension, with ".lua".
std::string script_name()
{
    char file[1024];
    if (!kit::file_name_of(kit::driver_file(), file, sizeof file)) return "fictif_lua.lua";
    std::string stem(file);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.erase(dot);
#ifndef _WIN32
    if (stem.rfind("lib", 0) == 0 && stem.size() > 3) stem.erase(0, 3);
#endif
    return stem + ".lua";
}

// A path in UTF-8, for messages.
std::string utf8_of(const kit::NativePath& path)
{
#ifdef _WIN32
    static char text[3 * kit::NativePath::kCapacity];  // under the lock
    const int n = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, text, static_cast<int>(sizeof text), nullptr, nullptr);
    return n > 0 ? std::string(text) : std::string();
#else
    return path.c_str();
#endif
}

std::optional<std::string> read_file(const kit::NativePath& path)
{
    std::FILE* file = path.open("rb");
    if (!file) return std::nullopt;
    std::string text;
    char block[4096];
    std::size_t n;
    while ((n = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, n);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return text;
}


// A script's text as Lua reads it, UTF-8: a byte-order mark (as Windows
// Notepad writes) left out, and a text that is not UTF-8 read as
// Windows-1252 (Notepad's "ANSI"), so that its accents stay accents.
struct Source {
    std::string text;
    bool was_cp1252 = false;
};
Source utf8_source(std::string text)
{
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    if (kit::is_utf8(text)) return {std::move(text), false};
    return {kit::utf8_from_cp1252(text), true};
}

// A module beside the script, for require: malloc'd for the C side.
char* read_module(void*, const char* name, std::size_t* length)
{
    const std::string file = std::string(name) + ".lua";
    const auto read = read_file(kit::driver_folder() / file.c_str());
    if (!read) return nullptr;
    const std::optional<std::string> text = utf8_source(*read).text;
    char* copy = static_cast<char*>(std::malloc(text->size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text->data(), text->size());
    *length = text->size();
    return copy;
}

// An output's or relay's last write the script took, made again after a
// reload.
struct Write {
    ScriptOperation operation;  // SCRIPT_SA, SCRIPT_SAD or SCRIPT_SB
    int channel;
    double value;               // an int's value, exactly, for SA and SB
    std::uint64_t order;        // when, among the host's writes
};

class Script {
public:
    Script() = default;
    ~Script() { script_engine_free(engine_); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Reads the file again if it is time to, and loads it if it changed.
    void refresh(std::int64_t now)
    {
        if (now < next_read_) return;
        next_read_ = now + kRereadMs;
        const std::string name = script_name();
        const kit::NativePath folder = kit::driver_folder();
        const std::optional<std::string> text = read_file(folder / name.c_str());
        if (read_once_ && text == source_) return;
        read_once_ = true;
        source_ = text;
        if (!engine_) engine_ = script_engine_new(kMemoryLimit, kBudgetSeconds, read_module, nullptr);
        failed_ = SCRIPT_OPERATION_COUNT;
        note_.clear();
        if (!text) {
            loaded_ = false;
            show_error(name + ": no such file beside the driver, in " + utf8_of(folder));
            return;
        }
        if (!engine_) {
            loaded_ = false;
            show_error(name + ": not enough memory to start the script");
            return;
        }
        const Source source = utf8_source(*text);
        if (script_load(engine_, source.text.data(), source.text.size(), name.c_str()) != 0) {
            loaded_ = false;
            show_error(script_error(engine_));
            return;
        }
        loaded_ = true;
        if (source.was_cp1252) note_ = name + " is not UTF-8: read as Windows-1252";
        describe();
        write_again();
    }

    bool loaded() const { return loaded_; }

    // An operation of the flavour T, int or double; a write the script took
    // is kept, to make it again after a reload.
    template <class T>
    kit::Answer<T> call(ScriptOperation operation, int channel, T value)
    {
        if (!loaded_ || !script_gives(engine_, operation)) return kit::no_answer;
        double result = 0.0;
        if (script_call(engine_, operation, channel, value, &result) != 0) {
            show_failure(operation);
            return kit::no_answer;
        }
        if (operation == failed_) clear_failure();
        const bool write = operation == SCRIPT_SA || operation == SCRIPT_SAD || operation == SCRIPT_SB;
        if (write) wrote(operation, channel, value);
        return static_cast<T>(result);
    }

    int count(ScriptOperation operation) const
    {
        switch (operation) {
        case SCRIPT_EA: case SCRIPT_EAD: return script_channel_count(engine_, SCRIPT_ANALOG_INPUTS);
        case SCRIPT_SA: case SCRIPT_SAD: case SCRIPT_RSA: case SCRIPT_RSAD:
            return script_channel_count(engine_, SCRIPT_ANALOG_OUTPUTS);
        case SCRIPT_EB: return script_channel_count(engine_, SCRIPT_BINARY_INPUTS);
        default: return script_channel_count(engine_, SCRIPT_RELAYS);
        }
    }

    // The description the host sees now.
    const kit::Channels& current() const { return *shown_.load(std::memory_order_acquire); }

private:
    // Keeps a write the script took, to make it again after a reload.
    void wrote(ScriptOperation operation, int channel, double value)
    {
        const auto same = [&](const Write& w) {
            return w.channel == channel && (w.operation == SCRIPT_SB) == (operation == SCRIPT_SB);
        };
        const auto kept = std::find_if(writes_.begin(), writes_.end(), same);
        if (kept != writes_.end()) *kept = {operation, channel, value, ++writes_made_};
        else writes_.push_back({operation, channel, value, ++writes_made_});
    }

    // The loaded script's description, published.
    void describe()
    {
        kit::ChannelDescription d;
        d.title = script_title(engine_);
        d.detail = script_detail(engine_);
        for (int k = 0; k < SCRIPT_KIND_COUNT; ++k) {
            auto& names = d.names[static_cast<std::size_t>(k)];
            for (int channel = 0; channel < script_channel_count(engine_, k); ++channel) {
                names.emplace_back(script_channel_name(engine_, k, channel));
            }
        }
        described_ = d;
        shown_versions_.clear();
        show_state("");
    }

    // The host's last writes, made again on the script just loaded, the
    // oldest first: an analog output by the flavour the host used, or the
    // other if the script gives only that one; a channel the new script no
    // longer has is left out.
    void write_again()
    {
        std::vector<Write> writes = writes_;
        std::sort(writes.begin(), writes.end(), [](const Write& a, const Write& b) { return a.order < b.order; });
        for (const Write& w : writes) {
            ScriptOperation operation = w.operation;
            if (!script_gives(engine_, operation) && operation != SCRIPT_SB) {
                operation = operation == SCRIPT_SA ? SCRIPT_SAD : SCRIPT_SA;
            }
            if (!script_gives(engine_, operation) || w.channel >= count(operation)) continue;
            const double value = operation == SCRIPT_SAD ? w.value : int_of(w.value);
            double result;
            if (script_call(engine_, operation, w.channel, value, &result) != 0) show_failure(operation);
        }
    }

    // A double write made again as an int one: to the nearest, in range.
    static int int_of(double value)
    {
        if (!(value > -2147483648.5)) return value != value ? 0 : INT32_MIN;
        if (!(value < 2147483647.5)) return INT32_MAX;
        return static_cast<int>(value < 0 ? value - 0.5 : value + 0.5);
    }

    // A call that failed: its error in the detail, unless another failure
    // already stands there (the first one stays until its operation answers
    // again, so that two operations that fail in turn do not make the
    // detail change at each call).
    void show_failure(ScriptOperation operation)
    {
        if (failed_ != SCRIPT_OPERATION_COUNT) return;
        failed_ = operation;
        show_state(script_error(engine_));
    }
    void clear_failure()
    {
        failed_ = SCRIPT_OPERATION_COUNT;
        show_state("");
    }

    // The script's detail with what stands in the way, in brackets. Every
    // report of the device's state goes through here. A detail this
    // version of the script has shown before is shown again without
    // publishing anything: an operation that fails and answers in turn
    // costs no memory at each call.
    void show_state(const std::string& problem)
    {
        kit::ChannelDescription d = described_;
        for (const std::string* part : {static_cast<const std::string*>(&note_), &problem}) {
            if (part->empty()) continue;
            if (!d.detail.empty()) d.detail += ' ';
            d.detail.append("[").append(*part).append("]");
        }
        for (const auto& [detail, channels] : shown_versions_) {
            if (detail == d.detail) {
                shown_.store(channels, std::memory_order_release);
                return;
            }
        }
        registry_.publish(d);
        const kit::Channels* published = &registry_.current();
        if (shown_versions_.size() < kMostShownVersions) shown_versions_.emplace_back(d.detail, published);
        shown_.store(published, std::memory_order_release);
    }

    // The channels last loaded stay (a host keeps its panel), answering
    // nothing; the detail is the error, which says what is wrong and where.
    void show_error(const std::string& message)
    {
        if (described_.title.empty()) described_.title = script_name();
        kit::ChannelDescription d = described_;
        d.detail = message;
        shown_versions_.clear();
        registry_.publish(d);
        shown_.store(&registry_.current(), std::memory_order_release);
    }

    static constexpr std::size_t kMostShownVersions = 16;
    kit::ChannelRegistry registry_;
    // What the host sees: the registry's current description, or one this
    // version of the script published before.
    std::atomic<const kit::Channels*> shown_{&registry_.current()};
    std::vector<std::pair<std::string, const kit::Channels*>> shown_versions_;

    ScriptEngine* engine_ = nullptr;
    bool loaded_ = false;
    bool read_once_ = false;
    std::optional<std::string> source_;
    kit::ChannelDescription described_;
    std::string note_;  // what the detail says of the file itself
    ScriptOperation failed_ = SCRIPT_OPERATION_COUNT;  // the operation whose failure the detail shows
    std::vector<Write> writes_;
    std::uint64_t writes_made_ = 0;
    std::int64_t next_read_ = 0;
};

constinit kit::Lock lock;
// The script's state, made at the first call (a constant initialiser
// cannot hold its strings on every compiler) and freed at unload.
struct Held {
    constexpr Held() = default;
    ~Held() { delete script; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Script* script = nullptr;
};
constinit Held held;  // guarded by lock; read unlocked once next_read is set
constinit std::atomic<std::int64_t> next_read{0};  // when the file is next read (coarse ms), read unlocked

}  // namespace

const kit::Channels& channels()
{
    // On the coarse clock, in integers: the name operations, stddetail and
    // stdtitre run outside the floating-point guard and leave the host's
    // flags as they were; and the precise counter costs a call more than
    // the rest of a short script's reading.
    const std::int64_t now = kit::monotonic_coarse_ms();
    if (now >= next_read.load(std::memory_order_acquire)) {
        const kit::LockGuard hold(lock);
        // The script's code runs under the guard from the name operations too.
        const fictif::MaskedFloatingEnvironment guard;
        if (!held.script) held.script = new Script;
        held.script->refresh(now);
        next_read.store(now + kRereadMs, std::memory_order_release);
    }
    return held.script->current();
}

namespace {

template <class T>
kit::Answer<T> call(ScriptOperation operation, int channel, T value)
{
    const kit::LockGuard hold(lock);
    // Described afresh, or failed, since the kit tested the channel: no answer.
    Script& script = *held.script;  // made by channels(), which the kit calls first
    if (!script.loaded() || channel >= script.count(operation)) return kit::no_answer;
    return script.call<T>(operation, channel, value);
}

}  // namespace

kit::Answer<int> call_int(ScriptOperation operation, int channel, int value)
{
    return call<int>(operation, channel, value);
}

kit::Answer<double> call_double(ScriptOperation operation, int channel, double value)
{
    return call<double>(operation, channel, value);
}

}  // namespace scripted
