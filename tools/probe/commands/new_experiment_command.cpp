// fictif-probe new-experiment: the students' Lua folder (the scripted driver
// renamed, its starting script and a README), made from the templates of
// fictif-new-driver --lua, which the build embeds: a lab PC needs no Python.
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "channel_limit.h"
#include "commands/commands.h"
#include "driver/number_words.h"
#include "dynamic_library.h"
#include "lua_templates.h"

namespace fictif::probe {
namespace {

namespace fs = std::filesystem;

// The scripted driver's file, which the folder's driver is a copy of.
#ifdef _WIN32
constexpr char kScriptedDriver[] = "fictif_lua.dll";
#else
constexpr char kScriptedDriver[] = "libfictif_lua.so";
#endif

// Each kind: its option, the label of its channels ("analog input 0"...),
// its placeholder in script.lua.in, its templates' stem, its default count
// (fictif-new-driver's).
struct Kind {
    const char* option;
    const char* label;
    const char* placeholder;
    const char* stem;
    int count;
};
// The order is shared: `counts` holds each kind's number at the same index as here, and the
// script's operations are joined in this order.
constexpr std::array<Kind, 4> kKinds = {{
    {"--analog-inputs", "analog input", "ANALOG_INPUTS", "analog_inputs", 3},
    {"--analog-outputs", "analog output", "ANALOG_OUTPUTS", "analog_outputs", 1},
    {"--binary-inputs", "binary input", "BINARY_INPUTS", "binary_inputs", 2},
    {"--relays", "relay", "RELAYS", "relays", 4},
}};

// Nothing means no template has that name, which callers keep apart from a template that is empty.
std::optional<std::string_view> lua_template(std::string_view name)
{
    for (const EmbeddedText& t : kLuaTemplates) {
        if (t.name == name) return t.text;
    }
    return std::nullopt;
}

// A template with its @KEY@ placeholders filled in: a placeholder alone on
// its line stands for whole lines (none when its value is empty), as
// fictif-new-driver renders them.
std::string render(std::string_view text, const std::map<std::string, std::string>& values)
{
    std::string out;
    std::size_t i = 0;
    // One pass over the template: a value put into `out` is not scanned again, so a placeholder
    // inside a value would stay as text.
    while (i < text.size()) {
        const bool line_start = i == 0 || text[i - 1] == '\n';
        if (text[i] == '@') {
            // `end` stops at the first character that cannot be in a key. Only a non-empty key
            // closed by @ is looked up: "@NAME@" gives NAME, while "@@" or "@Name@" gives none.
            std::size_t end = i + 1;
            while (end < text.size() && (std::isupper(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
            const auto found = end > i + 1 && end < text.size() && text[end] == '@'
                                   ? values.find(std::string(text.substr(i + 1, end - i - 1)))
                                   : values.end();
            if (found != values.end()) {
                out += found->second;
                i = end + 1;
                // The template's own line end is dropped here, so a value that stands for whole
                // lines must bring its own. An empty value then leaves no blank line behind.
                if (line_start && i < text.size() && text[i] == '\n') ++i;  // alone on its line: the whole line
                continue;
            }
        }
        // An unknown key is no error. Just its first @ is copied and the scan goes on from the
        // next character, so in "@X@NAME@" with X unknown, NAME is still filled in.
        out += text[i++];
    }
    return out;
}

// Why NAME cannot name the driver's files, or "".
std::string name_problem(const std::string& name)
{
    const bool identifier = !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
                            std::all_of(name.begin(), name.end(), [](char c) {
                                // The cast matters: a byte of a UTF-8 letter may be a negative
                                // char, for which isalnum is undefined.
                                return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                            });
    if (!identifier) return "must be letters, digits and _, and not start with a digit";
    std::string upper = name;
    // Windows takes device names in either case, so "con" is refused like "CON".
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Exactly three letters and one digit: "com1" is refused, "com10" passes.
    const bool numbered = upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) &&
                          std::isdigit(static_cast<unsigned char>(upper[3]));
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || numbered)
        return "is the name of a Windows device, which no file may have";
    return "";
}

// The scripted driver beside the probe (or, not on Windows, in ../lib).
std::string scripted_driver_beside()
{
    // The first place that holds the file wins, so a driver beside the probe comes before one in
    // ../lib.
    std::vector<std::string> places = {host::beside_program(kScriptedDriver)};
#ifndef _WIN32
    places.push_back(host::program_directory() + "/../lib/" + kScriptedDriver);
#endif
    for (const auto& place : places) {
        std::error_code error;
        if (fs::is_regular_file(host::native_path(place), error)) return place;
    }
    return "";
}

// The driver's file name for NAME: NAME.dll, or libNAME.so.
std::string renamed(const std::string& driver, const std::string& name)
{
    const std::string extension = host::utf8_path(host::native_path(driver).extension());
    std::string lower = extension;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The extension decides, not the platform the probe runs on, and keeps its case: for the name
    // "lab", "x.DLL" gives "lab.DLL" and "libx.so" gives "liblab.so".
    return lower == ".dll" ? name + extension : "lib" + name + extension;
}

// The files of the folder: the script and the README.
std::optional<std::map<std::string, std::string>> folder_texts(const std::string& name, const std::array<int, 4>& counts,
                                                               const std::string& driver)
{
    std::map<std::string, std::string> values = {
        {"NAME", name},
        {"DRIVER", renamed(driver, name)},
        {"ORIGINAL", host::utf8_path(host::native_path(driver).filename())},
        {"PROBE", host::program_path()},
    };
    std::string state, operations;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        std::string names;
        for (int channel = 0; channel < counts[k]; ++channel) {
            if (channel) names += ", ";
            names.append("\"").append(kKinds[k].label).append(" ").append(std::to_string(channel)).append("\"");
        }
        // Set even for a count of 0, with an empty text: without the key, render would leave the
        // placeholder itself in the script. A count of 2 relays gives "relay 0", "relay 1", quotes
        // included.
        values[kKinds[k].placeholder] = names;
        if (counts[k] == 0) continue;
        // A kind may have no state template, and then adds nothing to the state. Its operations
        // template is required.
        if (const auto kept = lua_template(std::string(kKinds[k].stem) + "_state.lua.in")) state += *kept;
        const auto code = lua_template(std::string(kKinds[k].stem) + ".lua.in");
        if (!code) return std::nullopt;
        operations.append("\n").append(*code);
    }
    values["STATE"] = state;
    values["OPERATIONS"] = operations;
    const auto script = lua_template("script.lua.in");
    const auto readme = lua_template("README.md.in");
    if (!script || !readme) return std::nullopt;
    return std::map<std::string, std::string>{{name + ".lua", render(*script, values)},
                                              {"README.md", render(*readme, values)}};
}

// Writes the folder: its files and the renamed driver, or on failure
// removes what it made. Returns what went wrong, or "".
std::string write_folder(const fs::path& folder, const std::map<std::string, std::string>& texts,
                         const std::string& driver, const std::string& driver_name)
{
    // What this call has made, in the order made. Undoing goes backwards, so that files are gone
    // before their folder, which remove takes only when empty.
    std::vector<fs::path> made;
    std::error_code error;
    std::vector<fs::path> missing;
    // Climbs from the folder to its nearest existing parent. With only "a" present, "a/b/c"
    // collects c, then b. A folder that was there before is not collected, so undoing leaves it.
    for (fs::path p = fs::absolute(folder, error); !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
        missing.push_back(p);
        // A root is its own parent: without this the loop would not end on a root that does not
        // exist.
        if (p == p.parent_path()) break;
    }
    const auto undo = [&](const std::string& why) {
        // A separate error code, so that a failed removal does not disturb the reason already in
        // `why`.
        std::error_code ignored;
        for (auto p = made.rbegin(); p != made.rend(); ++p) fs::remove(*p, ignored);
        return why;
    };
    // Backwards, since a parent must exist before its child.
    for (auto p = missing.rbegin(); p != missing.rend(); ++p) {
        // False without an error means the folder is already there, which is fine: "a/b/" collects
        // both "a/b/" and "a/b", and the second creation finds the first one's folder.
        if (!fs::create_directory(*p, error) && error) return undo(host::utf8_path(*p) + ": " + error.message());
        made.push_back(*p);
    }
    for (const auto& [file, text] : texts) {
        const fs::path path = folder / host::native_path(file);
        std::ofstream out(path, std::ios::binary);
        // Noted before the write is checked, so that a half-written file is removed too.
        made.push_back(path);
        // The flush brings out errors, such as a full disk, that buffering would otherwise hide
        // until the file closes.
        if (!out || !(out << text) || !(out.flush())) return undo(host::utf8_path(path) + ": cannot be written");
    }
    const fs::path copy = folder / host::native_path(driver_name);
    made.push_back(copy);
    // Without an overwrite option the copy fails if the target exists.
    if (!fs::copy_file(host::native_path(driver), copy, error)) {
        return undo(host::utf8_path(copy) + ": " + error.message());
    }
#ifndef _WIN32
    // Sets rwxr-xr-x on the copy, whatever mode the source file had.
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, error);
#endif
    return "";
}

}  // namespace

// Everything is checked, and both texts are rendered in memory, before write_folder touches the
// disk: a refused command line leaves nothing behind.
int run_new_experiment(const std::vector<std::string>& words, std::ostream& out, std::ostream& err)
{
    const auto bad = [&](const std::string& message) {
        err << "fictif-probe: new-experiment: " << message << "\n";
        return kExitUsage;
    };
    std::vector<std::string> places;
    std::array<int, 4> counts{};
    for (std::size_t k = 0; k < kKinds.size(); ++k) counts[k] = kKinds[k].count;
    std::string driver;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const auto kind = std::find_if(kKinds.begin(), kKinds.end(), [&](const Kind& k) { return w == k.option; });
        if (kind != kKinds.end()) {
            // The value is consumed here with ++i. An option that is the last word gets no number
            // and is refused like a bad one; if an option is repeated, the last count stands.
            const auto n = i + 1 < words.size() ? read_int(words[++i]) : std::nullopt;
            if (!n || *n < 0 || *n > host::kMostChannelsPerKind) {
                return bad(w + " takes a number of channels from 0 to " + std::to_string(host::kMostChannelsPerKind));
            }
            counts[static_cast<std::size_t>(kind - kKinds.begin())] = *n;
        } else if (w == "--driver") {
            if (i + 1 >= words.size()) return bad("--driver takes the scripted driver to copy");
            driver = words[++i];
        } else if (w.rfind("--", 0) == 0) {
            return bad("unknown option " + w);
        } else {
            // NAME and DIR may stand anywhere among the options; only their order counts.
            places.push_back(w);
        }
    }
    if (places.size() != 2) return bad("give NAME and DIR: fictif-probe new-experiment NAME DIR");
    const std::string& name = places[0];
    if (const std::string problem = name_problem(name); !problem.empty()) return bad("NAME '" + name + "' " + problem);
    const fs::path folder = host::native_path(places[1]);
    std::error_code error;
    // The directory test must come first: is_empty is also true for a regular file of zero bytes,
    // which would otherwise pass as an empty folder.
    if (fs::exists(folder, error) && (!fs::is_directory(folder, error) || !fs::is_empty(folder, error))) {
        return bad("DIR " + places[1] + " is not a new or empty folder");
    }
    // The search runs only when no driver was named; a named one that is not a file is refused,
    // with no fallback to the search.
    if (driver.empty()) {
        driver = scripted_driver_beside();
        if (driver.empty()) {
            return bad(std::string("no ") + kScriptedDriver + " beside the probe, in " + host::program_directory() +
                       ": name the scripted driver with --driver FILE");
        }
    } else if (!fs::is_regular_file(host::native_path(driver), error)) {
        return bad("--driver " + driver + " is not a file");
    }
    const auto texts = folder_texts(name, counts, driver);
    if (!texts) return bad("the probe was built without the Lua folder's templates");
    // The same function gave the DRIVER value of the templates, so the name they are filled with
    // is the name of the copy.
    const std::string driver_name = renamed(driver, name);
    if (const std::string problem = write_folder(folder, *texts, driver, driver_name); !problem.empty()) {
        return bad("cannot make the folder: " + problem);
    }
    out << "made " << places[1] << ": " << driver_name << ", " << name << ".lua, README.md\n";
    return kExitOk;
}

}  // namespace fictif::probe
