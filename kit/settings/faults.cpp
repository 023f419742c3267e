// The faults of the [faults] section: read from the settings when they are
// applied, into one of two plans that calls read without a lock (a plan is
// rewritten only at the second change after it was replaced, 250 ms at the
// least), and acted on before the device's code.
#include "faults.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "settings.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <ctime>
#endif

namespace fictif::kit {

namespace fault_detail {
constinit std::atomic<bool> on{false};
}  // namespace fault_detail

namespace {

constexpr std::string_view kOperationNames[kOperationCount] = {"ea", "ead", "sa", "sad", "rsa", "rsad", "eb", "sb", "rsb"};
constexpr int kChannelWords = 4;  // 256 channels, a bit each

struct Plan {
    int delay_ms = 0;
    int jitter_ms = 0;
    long long every = 0;
    bool down = false;
    bool all_channels[kOperationCount] = {};
    std::uint64_t channels[kOperationCount][kChannelWords] = {};
    char text[320] = "";
};

constinit Plan plans[2];
constinit std::atomic<int> current_plan{0};
constinit std::atomic<unsigned long long> calls{0};
constinit std::atomic<unsigned long long> jitter_state{0x9E3779B97F4A7C15ull};

// [first, last) of `text`, clamped to it: a view's own cut would throw out
// of range, which would bring the C++ runtime's exceptions into the driver.
std::string_view part(std::string_view text, std::size_t first, std::size_t last = std::string_view::npos)
{
    if (first > text.size()) first = text.size();
    if (last > text.size()) last = text.size();
    return std::string_view(text.data() + first, last > first ? last - first : 0);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// One item of no_answer, "ead:1" or "eb": its operation and channel (-1
// for every channel); false if it is neither.
bool read_item(std::string_view item, int& operation, int& channel)
{
    const std::size_t colon = item.find(':');
    const std::string_view name = trimmed(part(item, 0, colon));
    operation = -1;
    for (int op = 0; op < kOperationCount; ++op) {
        if (name.size() != kOperationNames[op].size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
            same = same && c == kOperationNames[op][i];
        }
        if (same) operation = op;
    }
    if (operation < 0) return false;
    channel = -1;
    if (colon == std::string_view::npos) return true;
    const std::string_view digits = trimmed(part(item, colon + 1));
    if (digits.empty() || digits.size() > 3) return false;
    int n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > 255) return false;
    channel = n;
    return true;
}

// Calls `each(operation, channel, item)` for each item of a no_answer list.
template <class Each>
void for_each_item(std::string_view list, const Each& each)
{
    while (!trimmed(list).empty()) {
        const std::size_t comma = list.find(',');
        each(trimmed(part(list, 0, comma)));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
}

void append(char* out, std::size_t capacity, std::string_view text)
{
    std::size_t n = std::strlen(out);
    for (const char c : text) {
        if (n + 1 >= capacity) break;
        out[n++] = c;
    }
    out[n] = '\0';
}

void append_number(char* out, std::size_t capacity, long long value)
{
    char digits[24];
    int n = 0;
    auto v = static_cast<unsigned long long>(value < 0 ? 0 : value);
    do digits[n++] = static_cast<char>('0' + v % 10), v /= 10;
    while (v != 0);
    char text[24];
    int t = 0;
    while (n > 0) text[t++] = digits[--n];
    append(out, capacity, std::string_view(text, static_cast<std::size_t>(t)));
}

void sleep_ms(int ms)
{
    if (ms <= 0) return;
#ifdef _WIN32
    Sleep(static_cast<DWORD>(ms));
#else
    timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
#endif
}

// A number from 0 to `most`, from a sequence every thread shares.
int random_up_to(int most)
{
    std::uint64_t x = jitter_state.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed);
    x ^= x >> 30, x *= 0xBF58476D1CE4E5B9ull, x ^= x >> 27, x *= 0x94D049BB133111EBull, x ^= x >> 31;
    return static_cast<int>(x % (static_cast<std::uint64_t>(most) + 1));
}

}  // namespace

void check_faults(Settings& settings)
{
    for (const Settings::Entry& entry : settings.entries()) {
        if (entry.section != "faults" || entry.key != "no_answer") continue;
        for_each_item(entry.value, [&](std::string_view item) {
            int operation = 0, channel = 0;
            if (read_item(item, operation, channel)) return;
            char what[160] = "'";
            append(what, sizeof what, part(item, 0, 40));
            append(what, sizeof what, "' is no operation, nor operation:channel (ea, ead, sa, sad, rsa, rsad, eb, sb, rsb; ead:1)");
            settings.add_problem("no_answer", entry.line, what);
        });
    }
}

void apply_faults(const Settings& settings)
{
    const int spare = 1 - current_plan.load(std::memory_order_relaxed);
    Plan& plan = plans[spare];
    plan = Plan{};
    plan.delay_ms = static_cast<int>(settings.integer("faults", "delay_ms"));
    plan.jitter_ms = static_cast<int>(settings.integer("faults", "jitter_ms"));
    plan.every = settings.integer("faults", "no_answer_every");
    plan.down = settings.flag("faults", "down");
    bool listed = false;
    char list[200] = "";
    for_each_item(settings.text("faults", "no_answer"), [&](std::string_view item) {
        int operation = 0, channel = 0;
        if (!read_item(item, operation, channel)) return;
        if (channel < 0) plan.all_channels[operation] = true;
        else plan.channels[operation][channel / 64] |= std::uint64_t{1} << (channel % 64);
        if (listed) append(list, sizeof list, ", ");
        append(list, sizeof list, kOperationNames[operation]);
        if (channel >= 0) append(list, sizeof list, ":"), append_number(list, sizeof list, channel);
        listed = true;
    });

    // "fault: delay 100 to 150 ms; no answer: ead:1, eb; no answer every 5 calls; down"
    const auto part = [&](std::string_view text) {
        append(plan.text, sizeof plan.text, plan.text[0] ? "; " : "fault: ");
        append(plan.text, sizeof plan.text, text);
    };
    if (plan.delay_ms > 0 || plan.jitter_ms > 0) {
        part("delay ");
        append_number(plan.text, sizeof plan.text, plan.delay_ms);
        if (plan.jitter_ms > 0) {
            append(plan.text, sizeof plan.text, " to ");
            append_number(plan.text, sizeof plan.text, plan.delay_ms + plan.jitter_ms);
        }
        append(plan.text, sizeof plan.text, " ms");
    }
    if (listed) part("no answer: "), append(plan.text, sizeof plan.text, list);
    if (plan.every == 1) {
        part("no answer to any call");
    } else if (plan.every > 1) {
        part("no answer every ");
        append_number(plan.text, sizeof plan.text, plan.every);
        append(plan.text, sizeof plan.text, " calls");
    }
    if (plan.down) part("down");

    calls.store(0, std::memory_order_relaxed);
    current_plan.store(spare, std::memory_order_release);
    fault_detail::on.store(plan.text[0] != '\0', std::memory_order_release);
}

void fault_text(char* out, std::size_t capacity)
{
    if (capacity == 0) return;
    out[0] = '\0';
    if (!fault_detail::on.load(std::memory_order_acquire)) return;
    append(out, capacity, plans[current_plan.load(std::memory_order_acquire)].text);
}

bool fault_detail::fault(Operation operation, int channel)
{
    const Plan& plan = plans[current_plan.load(std::memory_order_acquire)];
    if (plan.delay_ms > 0 || plan.jitter_ms > 0) sleep_ms(plan.delay_ms + (plan.jitter_ms > 0 ? random_up_to(plan.jitter_ms) : 0));
    if (plan.down) return true;
    const auto op = static_cast<std::size_t>(operation);
    if (plan.all_channels[op]) return true;
    if (channel >= 0 && channel < 64 * kChannelWords &&
        (plan.channels[op][channel / 64] >> (channel % 64) & 1) != 0)
        return true;
    if (plan.every > 0) {
        const unsigned long long n = calls.fetch_add(1, std::memory_order_relaxed) + 1;
        if (n % static_cast<unsigned long long>(plan.every) == 0) return true;
    }
    return false;
}

}  // namespace fictif::kit
