// The probe's driver: the library opened, and calls by export name.
#include "driver/driver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "channel_limit.h"
#include "driver/format.h"
#include "fictif.h"
#include "isolation/isolation.h"
#include "pe_imports.h"
#include "safe_read.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fictif::probe {

// Finds the interface's functions in the catalogue by name, resolves them in the opened library
// and calls them with arguments converted to the kinds the catalogue lists. The call by name and
// the channel count both end in the call that takes a Function, which holds the guard, so a crash
// or hang is reported under that call's text. Answers are then judged apart from the calling:
// error_value gives the number to compare with and gave_no_answer compares. When a library does
// not open, its path and first bytes are examined to say why.
bool Driver::has_any_export() const
{
    for (const std::string& name : host::catalogue::export_names(true))
        if (library_.symbol(name)) return true;
    return false;
}

std::optional<host::catalogue::Function> Driver::exported(const std::string& name) const
{
    auto f = host::catalogue::find(name);
    return f && library_.symbol(name) ? f : std::nullopt;
}

std::optional<host::Value> Driver::call(const host::catalogue::Function& f, const std::vector<Argument>& args) const
{
    void* address = library_.symbol(f.name);
    // The counts must agree before the loop below, which indexes f.args by the position in args.
    if (!address || args.size() != f.args.size()) return std::nullopt;
    std::vector<host::Value> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        switch (f.args[i]) {
        // The cast drops the fraction, so 2.9 reaches an int argument as 2.
        case host::catalogue::Kind::Int: values.push_back(host::Value::of_int(static_cast<int>(args[i].number))); break;
        case host::catalogue::Kind::Double: values.push_back(host::Value::of_double(args[i].number)); break;
        default: values.push_back(host::Value::of_text(args[i].text.c_str()));
        }
    }
    // The guard must stand before the invoke and live until it has returned: in a worker it starts
    // the watchdog's clock and names the call, and its destructor stops the clock.
    const isolation::GuardedCall guard(format_call(f, args));
    return host::invoke(address, f, values);
}

std::optional<host::Value> Driver::call(const std::string& name, const std::vector<Argument>& args) const
{
    const auto f = host::catalogue::find(name);
    return f ? call(*f, args) : std::nullopt;
}

int Driver::named_channel_count(const std::vector<std::string>& name_exports) const
{
    return count_named_channels(name_exports, [this](const host::catalogue::Function& f, const std::vector<Argument>& args) {
        return exported(f.name) ? call(f, args) : std::nullopt;
    });
}

int count_named_channels(const std::vector<std::string>& name_exports, const CallOf& call)
{
    int count = 0;
    // The count is also the channel being asked. Names on channels 0, 1 and 2 but none on 3 give
    // 3, even if channel 5 has one.
    for (; count < host::kMostChannelsPerKind; ++count) {
        bool named = false;
        for (const auto& name : name_exports) {
            const auto f = host::catalogue::find(name);
            const auto v = f ? call(*f, {count}) : std::nullopt;
            // A missing export, a null text and an unreadable one all come out as no name, so none
            // of them ends the count if another export names the channel.
            const auto text = v && v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
            named = named || (text && !text->text.empty());
        }
        if (!named) break;
    }
    return count;
}

double error_value(const host::catalogue::Function& f)
{
    // The native form is looked up because a text flavour's own result kind does not tell int from
    // double. Without a native form in the catalogue, the double's value is used.
    const auto native = host::catalogue::find("std" + f.stem);
    return native && native->result == host::catalogue::Kind::Int ? FICTIF_INT_ERROR : FICTIF_DOUBLE_ERROR;
}

bool gave_no_answer(const host::catalogue::Function& f, const std::optional<host::Value>& v)
{
    using host::catalogue::Kind;
    // A call that gave no result is not counted as the device's silence, and name results are not
    // compared with an error value.
    if (!v || f.result == Kind::Name) return false;
    if (f.result == Kind::Text) {
        const auto t = v->text ? host::read_text(v->text, Driver::kTextBound) : std::nullopt;
        // The texts must match exactly: "-777.000000" is the error of a double form, while "-777"
        // is not.
        return t && t->text == text_flavour_answer(error_value(f));
    }
    return v->number() == error_value(f);
}

std::string explain_load_failure(const std::string& path, const host::DynamicLibrary& failed)
{
    const std::filesystem::path file_path = host::native_path(path);
    std::error_code error;
    // Tested before opening, since Linux lets a directory be opened for reading and it would then
    // pass for a file of the wrong format.
    if (std::filesystem::is_directory(file_path, error)) return path + ": is a directory";
    std::ifstream file(file_path, std::ios::binary);
    if (!file) return path + ": no such file";
    unsigned char head[0x200] = {};
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const auto got = static_cast<std::size_t>(file.gcount());
    // Reads two bytes, low byte first: 0x64 then 0x86 give 0x8664. An offset past the bytes read
    // gives 0.
    auto u16 = [&](std::size_t at) { return at + 1 < got ? head[at] | head[at + 1] << 8 : 0; };
    auto machine_name = [](int machine) -> std::string {
        switch (machine) {
        case 0x14C: return "32-bit x86 Windows";
        case 0x8664: return "64-bit x86-64 Windows";
        default: return "another machine";
        }
    };
#ifdef _WIN32
    const int own_machine = sizeof(void*) == 4 ? 0x14C : 0x8664;
#else
    // Zero marks a build that is not for Windows; the format checks below rely on it.
    const int own_machine = 0;
#endif
    if (got >= 0x40 && head[0] == 'M' && head[1] == 'Z') {
        // The word at 0x3C places the PE header, and the machine follows its four-byte signature:
        // a header at 0x80 has it at 0x84.
        const std::size_t pe = static_cast<std::size_t>(u16(0x3C));
        const int machine = u16(pe + 4);
        if (own_machine == 0) return path + ": a Windows library (" + machine_name(machine) + "); this probe runs on Linux";
        if (machine != own_machine)
            return path + ": built for " + machine_name(machine) + ", but this probe is " + machine_name(own_machine) +
                   "; use the probe built for that target";
    } else if (got >= 20 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') {
        if (own_machine != 0) return path + ": a Linux shared object; this probe runs on Windows";
        // Byte 4 is the ELF class, 2 for 64-bit, and the field at 18 is the machine, 62 for
        // x86-64; the 20 bytes required above cover both.
        if (head[4] != 2 || u16(18) != 62) return path + ": an ELF file for another machine than x86-64";
    } else {
        return path + ": not a shared library";
    }
#ifdef _WIN32
    if (failed.error_code() == ERROR_MOD_NOT_FOUND) {
        // The file is there, so a library it imports from is not.
        const std::filesystem::path folder = std::filesystem::absolute(file_path, error).parent_path();
        for (const std::string& name : host::pe_imported_libraries(file_path)) {
            const std::filesystem::path beside = folder / host::native_path(name);
            if (std::filesystem::exists(beside, error) || GetModuleHandleA(name.c_str())) continue;
            // Loaded as a data file, the library is searched for and mapped but its code does not
            // run, so this only tests whether it can be found.
            const HMODULE found = LoadLibraryExA(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
            if (found) {
                FreeLibrary(found);
                continue;
            }
            return path + ": cannot be loaded: it imports from " + name +
                   ", which is found neither beside it nor on the system's search path";
        }
    }
#endif
    // Left for a file of the right kind that the loader still refused, so its own message is the
    // best reason.
    return path + ": cannot be loaded: " + failed.error();
}

}  // namespace fictif::probe
