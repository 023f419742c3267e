// The script's life: found by the driver's own name, loaded on the first
// call, read again at most every 250 ms and loaded afresh when its text
// changed (the new version keeps nothing of the old), stopped at its first
// error, whose message stands as the detail until the script loads again.
#include "scripted_device.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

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

constexpr double kRereadSeconds = 0.25;            // how often the file is read again, at most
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

// A module beside the script, for require: malloc'd for the C side.
char* read_module(void*, const char* name, std::size_t* length)
{
    const std::string file = std::string(name) + ".lua";
    const auto text = read_file(kit::driver_folder() / file.c_str());
    if (!text) return nullptr;
    char* copy = static_cast<char*>(std::malloc(text->size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text->data(), text->size());
    *length = text->size();
    return copy;
}

class Script {
public:
    Script() = default;
    ~Script() { script_engine_free(engine_); }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // Reads the file again if it is time to, and loads it if it changed.
    void refresh(double now)
    {
        if (now < next_read_) return;
        next_read_ = now + kRereadSeconds;
        const std::string name = script_name();
        const kit::NativePath folder = kit::driver_folder();
        const std::optional<std::string> text = read_file(folder / name.c_str());
        if (read_once_ && text == source_) return;
        read_once_ = true;
        source_ = text;
        if (!engine_) engine_ = script_engine_new(kMemoryLimit, kBudgetSeconds, read_module, nullptr);
        if (!text) {
            loaded_ = false;
            show_error(name + ": no such file beside the driver, in " + utf8_of(folder));
        } else if (!engine_) {
            loaded_ = false;
            show_error(name + ": not enough memory to start the script");
        } else if (script_load(engine_, text->data(), text->size(), name.c_str()) != 0) {
            loaded_ = false;
            show_error(script_error(engine_));
        } else {
            loaded_ = true;
            describe();
        }
    }

    bool loaded() const { return loaded_; }

    template <class T, class Call>
    kit::Answer<T> call(ScriptOperation operation, const Call& call_script)
    {
        if (!loaded_ || !script_gives(engine_, operation)) return kit::no_answer;
        T result{};
        if (call_script(engine_, result) == 0) return result;
        loaded_ = false;
        show_error(script_error(engine_));
        return kit::no_answer;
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

    kit::ChannelRegistry registry;

private:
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
        shown_ = d;
        registry.publish(d);
    }

    // The channels last loaded stay (a host keeps its panel), answering
    // nothing; the detail says what is wrong and where.
    void show_error(const std::string& message)
    {
        if (shown_.title.empty()) shown_.title = script_name();
        shown_.detail = message;
        registry.publish(shown_);
    }

    ScriptEngine* engine_ = nullptr;
    bool loaded_ = false;
    bool read_once_ = false;
    std::optional<std::string> source_;
    kit::ChannelDescription shown_;
    double next_read_ = 0.0;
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
constinit std::atomic<double> next_read{0.0};  // when the file is next read, read unlocked

}  // namespace

const kit::Channels& channels()
{
    const double now = fictif::kit::monotonic_seconds();
    if (now >= next_read.load(std::memory_order_acquire)) {
        const kit::LockGuard hold(lock);
        // The script's code runs under the guard from the name operations too.
        const fictif::MaskedFloatingEnvironment guard;
        if (!held.script) held.script = new Script;
        held.script->refresh(now);
        next_read.store(now + kRereadSeconds, std::memory_order_release);
    }
    return held.script->registry.current();
}

kit::Answer<int> call_int(ScriptOperation operation, int channel, int value)
{
    const kit::LockGuard hold(lock);
    // Described afresh, or failed, since the kit tested the channel: no answer.
    Script& script = *held.script;  // made by channels(), which the kit calls first
    if (!script.loaded() || channel >= script.count(operation)) return kit::no_answer;
    return script.call<int>(operation, [&](ScriptEngine* engine, int& result) {
        return script_call_int(engine, operation, channel, value, &result);
    });
}

kit::Answer<double> call_double(ScriptOperation operation, int channel, double value)
{
    const kit::LockGuard hold(lock);
    Script& script = *held.script;
    if (!script.loaded() || channel >= script.count(operation)) return kit::no_answer;
    return script.call<double>(operation, [&](ScriptEngine* engine, double& result) {
        return script_call_double(engine, operation, channel, value, &result);
    });
}

}  // namespace scripted
