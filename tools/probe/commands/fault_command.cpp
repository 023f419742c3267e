// fictif-probe fault LIB [--delay MS] [--jitter MS] [--no-answer LIST]
// [--no-answer-every N] [--down | --up] [--clear]: edits the [faults]
// section of LIB's settings file (<driver>.ini beside it), which the driver
// applies while the host runs. Runs no driver: a host may hold it loaded.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "dynamic_library.h"

namespace fictif::probe {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsageLine =
    "fault LIB [--delay MS] [--jitter MS] [--no-answer OP[:CHANNEL][,...]] [--no-answer-every N] [--down|--up] [--clear]";

// The settings file of the driver at `library`: beside it, named after it
// without "lib" (an ELF library's) and its extension.
fs::path settings_file_of(const fs::path& library)
{
    std::string stem = library.stem().string();
    if (library.extension() == ".so" && stem.rfind("lib", 0) == 0 && stem.size() > 3) stem.erase(0, 3);
    return library.parent_path() / (stem + ".ini");
}

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole number from `low` to `high`, or nothing.
bool whole_number(const std::string& text, long long low, long long high, long long& value)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoll(text);
    return value >= low && value <= high;
}

// Whether `list` is a no_answer list the driver reads: operations, each
// maybe with ":channel", between commas.
bool operation_list(const std::string& list)
{
    static const char* const kOperations[] = {"ea", "ead", "sa", "sad", "rsa", "rsad", "eb", "sb", "rsb"};
    std::stringstream items(list);
    bool any = false;
    for (std::string item; std::getline(items, item, ',');) {
        item = trimmed(item);
        const auto colon = item.find(':');
        const std::string name = item.substr(0, colon);
        bool known = false;
        for (const char* op : kOperations) known = known || name == op;
        long long channel = 0;
        if (!known || (colon != std::string::npos && !whole_number(item.substr(colon + 1), 0, 255, channel))) return false;
        any = true;
    }
    return any;
}

struct Edit {
    bool clear = false;
    std::vector<std::pair<std::string, std::string>> set;  // key, value, in the order given
};

// The file's text without its [faults] section, that section's entries,
// and whether its lines end in CR LF.
struct Parts {
    std::string rest;
    std::vector<std::pair<std::string, std::string>> faults;
    bool crlf = false;
};

Parts split(const std::string& text)
{
    Parts parts;
    parts.crlf = text.find("\r\n") != std::string::npos;
    std::istringstream lines(text);
    bool in_faults = false;
    for (std::string line; std::getline(lines, line);) {
        const std::string bare = trimmed(line.size() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line);
        if (!bare.empty() && bare.front() == '[') in_faults = bare == "[faults]";
        if (!in_faults) {
            parts.rest += line + "\n";
            continue;
        }
        const auto equals = bare.find('=');
        if (bare.empty() || bare.front() == '[' || equals == std::string::npos || bare.front() == ';' || bare.front() == '#') continue;
        std::string value = bare.substr(equals + 1);
        for (std::size_t i = 1; i < value.size(); ++i) {
            if ((value[i] == ';' || value[i] == '#') && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
                value.erase(i);
                break;
            }
        }
        parts.faults.emplace_back(trimmed(bare.substr(0, equals)), trimmed(value));
    }
    // Lines end in LF here (CR LF again when written); the section's place
    // goes, with the blank lines left at the end.
    std::string stripped;
    for (char c : parts.rest)
        if (c != '\r') stripped += c;
    parts.rest = stripped;
    while (parts.rest.size() >= 2 && parts.rest.compare(parts.rest.size() - 2, 2, "\n\n") == 0) parts.rest.pop_back();
    if (parts.rest == "\n") parts.rest.clear();
    return parts;
}

}  // namespace

int run_fault(const std::vector<std::string>& words, std::ostream& out, std::ostream& err)
{
    if (words.empty() || words[0].rfind("--", 0) == 0) {
        err << "fictif-probe: fault: name the library first (" << kUsageLine << ")\n";
        return kExitUsage;
    }
    const fs::path library = host::native_path(words[0]);
    Edit edit;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        const bool has_value = i + 1 < words.size();
        long long n = 0;
        if (w == "--clear") {
            edit.clear = true;
        } else if (w == "--down" || w == "--up") {
            edit.set.emplace_back("down", w == "--down" ? "yes" : "no");
        } else if ((w == "--delay" || w == "--jitter") && has_value) {
            if (!whole_number(words[i + 1], 0, 10000, n)) {
                err << "fictif-probe: fault: " << w << " takes milliseconds, from 0 to 10000\n";
                return kExitUsage;
            }
            edit.set.emplace_back(w == "--delay" ? "delay_ms" : "jitter_ms", words[++i]);
        } else if (w == "--no-answer-every" && has_value) {
            if (!whole_number(words[i + 1], 0, 1000000, n)) {
                err << "fictif-probe: fault: --no-answer-every takes a count of calls, from 0 (never) to 1000000\n";
                return kExitUsage;
            }
            edit.set.emplace_back("no_answer_every", words[++i]);
        } else if (w == "--no-answer" && has_value) {
            if (!operation_list(words[i + 1])) {
                err << "fictif-probe: fault: --no-answer takes operations, each maybe of one channel: "
                       "ea, ead, sa, sad, rsa, rsad, eb, sb, rsb (ead:1,eb)\n";
                return kExitUsage;
            }
            edit.set.emplace_back("no_answer", words[++i]);
        } else {
            err << "fictif-probe: fault: unknown option or missing value '" << w << "' (" << kUsageLine << ")\n";
            return kExitUsage;
        }
    }
    std::error_code error;
    if (!fs::is_regular_file(library, error)) {
        err << "fictif-probe: fault: no such library " << words[0] << "\n";
        return kExitUsage;
    }

    const fs::path file = settings_file_of(library);
    std::string text;
    if (fs::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        if (!in) {
            err << "fictif-probe: fault: cannot read " << host::utf8_path(file) << "\n";
            return kExitUsage;
        }
        text = read.str();
    }
    Parts parts = split(text);
    if (edit.clear) parts.faults.clear();
    for (const auto& [key, value] : edit.set) {
        bool replaced = false;
        for (auto& entry : parts.faults) {
            if (entry.first == key) entry.second = value, replaced = true;
        }
        if (!replaced) parts.faults.emplace_back(key, value);
    }

    const std::string section_name = host::utf8_path(file.filename());
    if (!edit.clear && edit.set.empty()) {
        // No edit: what the file holds.
        out << section_name << ": ";
        if (parts.faults.empty()) out << "no faults\n";
        for (std::size_t i = 0; i < parts.faults.size(); ++i)
            out << (i ? ", " : "[faults] ") << parts.faults[i].first << " = " << parts.faults[i].second
                << (i + 1 == parts.faults.size() ? "\n" : "");
        return kExitOk;
    }

    std::string written = parts.rest;
    if (!parts.faults.empty()) {
        if (!written.empty() && written.back() != '\n') written += "\n";
        if (!written.empty()) written += "\n";
        written += "[faults]\n";
        for (const auto& [key, value] : parts.faults) written += key + " = " + value + "\n";
    }
    if (parts.crlf) {
        std::string with_cr;
        for (char c : written) with_cr += c == '\n' ? std::string("\r\n") : std::string(1, c);
        written = with_cr;
    }
    // Written beside the file, then moved over it: the driver, which may be
    // reading it now, reads the old file or the new one, never half of one.
    // (Windows cannot move over a file another process may hold open: there
    // it is written in place, in one write.)
#ifdef _WIN32
    const fs::path target = file;
#else
    const fs::path target = file.string() + ".part";
#endif
    {
        std::ofstream write(target, std::ios::binary | std::ios::trunc);
        write << written;
        if (!write) {
            err << "fictif-probe: fault: cannot write " << host::utf8_path(target) << "\n";
            return kExitUsage;
        }
    }
#ifndef _WIN32
    fs::rename(target, file, error);
    if (error) {
        err << "fictif-probe: fault: cannot replace " << host::utf8_path(file) << ": " << error.message() << "\n";
        return kExitUsage;
    }
#endif
    out << section_name << ": ";
    if (parts.faults.empty()) out << "no faults";
    for (std::size_t i = 0; i < parts.faults.size(); ++i)
        out << (i ? ", " : "[faults] ") << parts.faults[i].first << " = " << parts.faults[i].second;
    out << "\n(the driver applies it within 250 ms, at its next call)\n";
    return kExitOk;
}

}  // namespace fictif::probe
