// Reading the settings: each line of the file against the declared keys,
// its value against its key's type; every fault becomes a problem.
#include "settings.h"

#include <cstring>

#include "ini_reader.h"
#include "number_text.h"

namespace fictif::kit {
namespace {

// Folds only A to Z, by hand, so the result does not depend on the host's locale; bytes past ASCII
// must match exactly. Used for values (flags and words): section and key names are compared with
// their case.
bool equal_ignoring_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first match in table order wins, so of two declarations that fit the same section and key
// the earlier one decides type, default and bounds. A family such as "analog_input.*" fits through
// section_matches.
const SettingKey* find_key(std::span<const SettingKey> table, std::string_view section, std::string_view key)
{
    for (const SettingKey& declared : table) {
        if (declared.key == key && section_matches(declared.section, section)) return &declared;
    }
    return nullptr;
}

// Null for text and word, and the caller must not pass that on: add_problem takes a string_view,
// which cannot be built from a null pointer. The constructor keeps to this, since text reads as
// itself and a bad word is caught before this is asked.
const char* type_fault(SettingType type)
{
    switch (type) {
    case SettingType::integer: return "not an integer";
    case SettingType::number: return "not a number";
    case SettingType::flag: return "not on or off";
    case SettingType::text:
    case SettingType::word: break;
    }
    return nullptr;
}

// Only tests the value; what is parsed here is thrown away, and integer(), number(), flag() and
// word() parse the stored text again when asked.
bool reads_as(const SettingKey& key, std::string_view value)
{
    const SettingType type = key.type;
    long long integer;
    double number;
    bool flag;
    switch (type) {
    case SettingType::integer: return read_integer(value, integer);
    case SettingType::number: return read_number(value, number);
    case SettingType::flag: return read_flag(value, flag);
    case SettingType::word: return read_word(value, key.words) >= 0;
    case SettingType::text: break;
    }
    return true;
}

// "unknown word order 'middle' (big or little)": the key's name in words,
// the value as given (its bytes shown as ASCII, cut at 40), and the words
// it may be.
void word_fault(const SettingKey& key, std::string_view value, char* out, std::size_t size)
{
    std::size_t n = 0;
    // Drops what does not fit and keeps one byte back, so the terminator written at the end has a
    // place.
    const auto put = [&](std::string_view text) {
        for (char c : text) {
            if (n + 1 < size) out[n++] = c;
        }
    };
    put("unknown ");
    for (char c : key.key) put(std::string_view(c == '_' ? " " : &c, 1));
    put(" '");
    for (std::size_t i = 0; i < value.size() && i < 40; ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        put(byte < 0x20 || byte >= 0x7F ? "?" : value.substr(i, 1));
    }
    put("' (");
    std::string_view rest = key.words;
    for (bool first = true; !rest.empty(); first = false) {
        const std::size_t bar = rest.find('|');
        const std::string_view one = rest.substr(0, bar);
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        // `rest` is already past the current word, so an empty `rest` marks the last one:
        // "none|even|odd" gives "none", then ", even", then " or odd".
        if (!first) put(rest.empty() ? " or " : ", ");
        put(one);
    }
    put(")");
    out[n] = '\0';
}

// Whether `value`, which reads as its key's type, lies within the key's
// bounds.
bool within_bounds(const SettingKey& key, std::string_view value)
{
    // Other types have no order to test, so their bounds are not looked at.
    if (key.type != SettingType::integer && key.type != SettingType::number) return true;
    double v = 0, bound = 0;
    if (key.type == SettingType::integer) {
        long long integer = 0;
        // The result is not checked because reads_as has already accepted the same text; the
        // constructor must keep that order.
        read_integer(value, integer);
        v = static_cast<double>(integer);
    } else {
        read_number(value, v);
    }
    // Bounds are read as numbers even for an integer key, so "1e9" can bound one. Both ends are
    // allowed values: with "0" to "10000", 10000 passes and 10001 does not. An empty bound, or one
    // that does not read as a number, sets no limit.
    if (!key.minimum.empty() && read_number(key.minimum, bound) && v < bound) return false;
    if (!key.maximum.empty() && read_number(key.maximum, bound) && v > bound) return false;
    return true;
}

// "not within 1 to 1e9", "below 0", "above 30": what a value outside its
// bounds is, in the bounds' own words.
void bounds_fault(const SettingKey& key, char* out, std::size_t size)
{
    const auto put = [&](std::string_view text) {
        const std::size_t used = std::strlen(out), room = size - 1 - used;
        const std::size_t n = text.size() < room ? text.size() : room;
        std::memcpy(out + used, text.data(), n);
        out[used + n] = '\0';
    };
    // `put` finds the end of the text with strlen, so the buffer must hold an empty string before
    // the first call.
    out[0] = '\0';
    // Commas keep the four pieces in one statement, in order: delay_ms = 20000 gives "not within 0
    // to 10000: the default is used". The last branch may take the maximum as present, since a
    // value can only fail within_bounds if at least one bound is set.
    if (!key.minimum.empty() && !key.maximum.empty()) put("not within "), put(key.minimum), put(" to "), put(key.maximum);
    else if (!key.minimum.empty()) put("below "), put(key.minimum);
    else put("above "), put(key.maximum);
    put(": the default is used");
}

}  // namespace

bool read_integer(std::string_view text, long long& value)
{
    // At most 18 digits, so that no sum can overflow: a setting is a port,
    // a count or a time, never near 10^18.
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    // An empty text and a lone sign both stop here. Leading zeros count towards the 18 digits. On
    // every false return `value` is left as it was.
    if (i == text.size() || text.size() - i > 18) return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!is_digit(text[i])) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool read_number(std::string_view text, double& value)
{
    // The whole text a decimal number: sign, digits with at most one point
    // (at least one digit), then an exponent with digits. The kit's reader,
    // which ignores the locale, gives the value.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" do not.
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        std::size_t exponent_digits = 0;
        while (i < text.size() && is_digit(text[i])) ++i, ++exponent_digits;
        if (exponent_digits == 0) return false;
    }
    // Anything left over, such as a space or a unit, refuses the whole text. The 63 characters
    // leave room for the terminator in `copy`, which is needed because a view into the file has
    // none of its own.
    if (i != text.size() || text.size() > 63) return false;
    char copy[64];
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    parse_number_text(copy, value);
    return true;
}

bool read_flag(std::string_view text, bool& value)
{
    for (const char* on : {"on", "true", "yes", "1"}) {
        // The assignment is also the result: the return says that the text reads as a flag,
        // `value` says which.
        if (equal_ignoring_case(text, on)) return value = true;
    }
    for (const char* off : {"off", "false", "no", "0"}) {
        // `value` becomes false and the negation returns true: "off" is a good flag, not a failed
        // reading.
        if (equal_ignoring_case(text, off)) return !(value = false);
    }
    return false;
}

// Counts places from 0 while cutting words off the front: "EVEN" in "none|even|odd" misses "none",
// then matches at place 1. An empty list gives -1.
int read_word(std::string_view text, std::string_view words)
{
    for (int place = 0; !words.empty(); ++place) {
        const std::size_t bar = words.find('|');
        if (equal_ignoring_case(text, words.substr(0, bar))) return place;
        words = bar == std::string_view::npos ? std::string_view() : words.substr(bar + 1);
    }
    return -1;
}

Settings::Settings(std::string_view text, std::string_view file_name, std::span<const SettingKey> declared)
    : declared_(declared)
{
    // A name longer than 127 bytes is cut to fit file_name_ with its terminator.
    const std::size_t name_size = file_name.size() < sizeof file_name_ - 1 ? file_name.size() : sizeof file_name_ - 1;
    std::memcpy(file_name_, file_name.data(), name_size);
    file_name_[name_size] = '\0';

    IniReader reader(text);
    IniLine line;
    while (reader.next(line)) {
        switch (line.kind) {
        case IniLine::Kind::malformed:
            add_problem({}, line.number, line.problem);
            break;
        case IniLine::Kind::section: {
            bool known = false;
            // A section is known if at least one key of either table is declared for it. Under an
            // unknown one, each entry is reported as well, as "no such key".
            for (const std::span<const SettingKey> table : {std::span<const SettingKey>(kit_keys), declared_}) {
                for (const SettingKey& key : table) known = known || section_matches(key.section, line.name);
            }
            if (!known) add_problem(line.name, line.number, "no such section");
            break;
        }
        case IniLine::Kind::entry: {
            const SettingKey* key = declared_key(line.section, line.name);
            // Reached only when no key of that name is declared outside sections, so a plain
            // `trace = on` at the top is not caught here. With link_keys("link") declared, a
            // `port` above the first header is told that [link] is missing.
            if (!key && line.section.empty() && missing_header(line.name)) {
                char fault[96] = "not in a section: the [";
                const std::string_view header = missing_header(line.name)->section;
                // The header is a view without a terminator, hence the explicit length. The cut at
                // 40 keeps the buffer large enough: 23 + 40 + 28 characters and the terminator
                // make 92 of 96.
                std::strncat(fault, header.data(), header.size() < 40 ? header.size() : 40);
                std::strcat(fault, "] header is missing above it");
                add_problem(line.name, line.number, fault);
            } else if (!key) {
                add_problem(line.name, line.number, "no such key");
            } else if (key->type == SettingType::word && read_word(line.value, key->words) < 0) {
                char fault[192];
                word_fault(*key, line.value, fault, sizeof fault);
                add_problem(line.name, line.number, fault);
            } else if (!reads_as(*key, line.value)) {
                add_problem(line.name, line.number, type_fault(key->type));
            } else if (!within_bounds(*key, line.value)) {
                char fault[96];
                bounds_fault(*key, fault, sizeof fault);
                add_problem(line.name, line.number, fault);
            } else if (found(line.section, line.name)) {
                add_problem(line.name, line.number, "given twice: the first is kept");
            } else if (entry_count_ == kMaxEntries) {
                add_problem(line.name, line.number, "too many keys: read no further");
                // Stops the whole reading, so faults on later lines are not reported either.
                return;
            } else {
                // Only entries that passed every test get here, and they hold views into the
                // caller's text, not copies.
                entries_[entry_count_++] = Entry{line.section, line.name, line.value, line.number};
            }
            break;
        }
        }
    }
}

const SettingKey* Settings::declared_key(std::string_view section, std::string_view key) const
{
    // The kit's keys come first, so a driver cannot redefine one by declaring the same section and
    // key.
    if (const SettingKey* own = find_key(kit_keys, section, key)) return own;
    return find_key(declared_, section, key);
}

const SettingKey* Settings::missing_header(std::string_view key) const
{
    // A key of one section, not of a family: the section it belongs to.
    for (const std::span<const SettingKey> table : {std::span<const SettingKey>(kit_keys), declared_}) {
        for (const SettingKey& declared : table) {
            // A family is passed over because it has no single header to name in the message.
            if (declared.key == key && !declared.section.empty() && !declared.section.ends_with(".*")) return &declared;
        }
    }
    return nullptr;
}

const Settings::Entry* Settings::found(std::string_view section, std::string_view key) const
{
    for (std::size_t i = 0; i < entry_count_; ++i) {
        if (entries_[i].section == section && entries_[i].key == key) return &entries_[i];
    }
    return nullptr;
}

// A refused value was never stored, so it falls through to the declared default just as an absent
// key does.
std::string_view Settings::text(std::string_view section, std::string_view key) const
{
    if (const Entry* entry = found(section, key)) return entry->value;
    const SettingKey* declared = declared_key(section, key);
    return declared ? declared->default_value : std::string_view();
}

// The default is parsed by the same road as the file's value, so one that is not an integer, such
// as "", reads as 0. The key's declared type is not checked here.
long long Settings::integer(std::string_view section, std::string_view key) const
{
    long long value = 0;
    return read_integer(text(section, key), value) ? value : 0;
}

double Settings::number(std::string_view section, std::string_view key) const
{
    double value = 0;
    return read_number(text(section, key), value) ? value : 0.0;
}

bool Settings::flag(std::string_view section, std::string_view key) const
{
    bool value = false;
    return read_flag(text(section, key), value) && value;
}

int Settings::word(std::string_view section, std::string_view key) const
{
    const SettingKey* declared = declared_key(section, key);
    // Without a word key there is no list to give a place in. A default that is not among the
    // key's own words also ends as -1.
    if (!declared || declared->type != SettingType::word) return -1;
    return read_word(text(section, key), declared->words);
}

// Looks at the stored entries, so a key whose only line was refused counts as not given, and
// line() returns 0 for it.
bool Settings::has(std::string_view section, std::string_view key) const { return found(section, key) != nullptr; }

int Settings::line(std::string_view section, std::string_view key) const
{
    const Entry* entry = found(section, key);
    return entry ? entry->line : 0;
}

// The first problem always fits, as `one` is far smaller than problems_, so problems() is empty
// exactly when nothing was reported. The loader relies on that to tell good settings from bad.
void Settings::add_problem(std::string_view where, int line, std::string_view what)
{
    // "labmeter.ini:3: port: not a number", appended after "; ", the bytes
    // of the file's names shown as ASCII; what does not fit is counted.
    char one[192];
    std::size_t n = 0;
    const auto put = [&](std::string_view text, bool from_file) {
        for (char c : text) {
            if (n + 1 >= sizeof one) return;
            const auto byte = static_cast<unsigned char>(c);
            one[n++] = from_file && (byte < 0x20 || byte >= 0x7F) ? '?' : c;
        }
    };
    put(file_name_, true);
    if (line > 0) {
        char digits[12];
        std::size_t d = 0;
        // The digits come out last first, 12 as '2' then '1', and are written back from the end.
        for (auto v = static_cast<unsigned>(line); v != 0 || d == 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
        put(":", false);
        while (d > 0) put(std::string_view(&digits[--d], 1), false);
    }
    put(": ", false);
    if (!where.empty()) {
        put(std::string_view(where.data(), where.size() < 40 ? where.size() : 40), true);
        put(": ", false);
    }
    put(what, false);

    const std::size_t separator = problems_size_ == 0 ? 0 : 2;
    // The 24 bytes held back leave room for the tail: problems_size_ stays at 487 or less, and the
    // tail takes 11 of the 512 bytes.
    if (problems_size_ + separator + n + 1 > sizeof problems_ - 24) {
        ++problems_dropped_;
        char* end = problems_ + problems_size_;
        const char tail[] = "; and more";
        if (problems_dropped_ == 1 && problems_size_ + sizeof tail <= sizeof problems_) {
            std::memcpy(end, tail, sizeof tail);
        }
        return;
    }
    if (separator) {
        std::memcpy(problems_ + problems_size_, "; ", 2);
        problems_size_ += 2;
    }
    std::memcpy(problems_ + problems_size_, one, n);
    problems_size_ += n;
    // The copy brings no terminator with it, and problems() hands this buffer out as a C string.
    problems_[problems_size_] = '\0';
}

}  // namespace fictif::kit
