// fictif-probe call: one or more calls of exports by name, each answer printed.
#include <deque>

#include "driver/number_words.h"
#include "commands/commands.h"
#include "driver/format.h"

namespace fictif::probe {
namespace {

using host::catalogue::Kind;

// The article belongs to the text because the error message puts it straight after "must be".
const char* kind_name(Kind k)
{
    switch (k) {
    case Kind::Int: return "an int";
    case Kind::Double: return "a double";
    default: return "a text";
    }
}

}  // namespace

int run_calls(const Driver& driver, const std::vector<std::string>& words, std::ostream& out, std::ostream& err)
{
    if (words.empty()) {
        err << "fictif-probe: call: name at least one export to call\n";
        return kExitUsage;
    }
    // Check every call before making any, so a typo does not leave half a
    // sequence done.
    struct Call {
        host::catalogue::Function f;
        std::vector<std::string> words;
    };
    std::vector<Call> calls;
    for (std::size_t i = 0; i < words.size();) {
        const auto f = host::catalogue::find(words[i]);
        if (!f) {
            // A call takes exactly its own arguments, so a number where an export name is expected
            // is reported as one too many: `stdea 1 2` gives "extra argument '2' after stdea". As
            // the very first word it has no call before it and is an unknown export.
            const bool number = read_double(words[i]).has_value();
            err << "fictif-probe: " << (number && !calls.empty() ? "extra argument '" + words[i] + "' after " + calls.back().f.name
                                                                 : "unknown export '" + words[i] + "'")
                << "\n";
            return kExitUsage;
        }
        if (!driver.library().symbol(words[i])) {
            err << "fictif-probe: " << driver.path() << " does not export " << words[i] << "\n";
            return kExitUsage;
        }
        Call call{*f, {}};
        call.f.name = words[i];  // called and shown by the name asked for, decorated or plain
        for (std::size_t a = 0; a < f->args.size(); ++a) {
            const std::size_t at = i + 1 + a;
            // Here `a` is both the index of the missing argument and the number of arguments
            // found, which the message prints.
            if (at >= words.size()) {
                err << "fictif-probe: " << words[i] << " takes " << f->args.size() << " argument"
                    << (f->args.size() == 1 ? "" : "s") << ", got " << a << "\n";
                return kExitUsage;
            }
            const std::string& w = words[at];
            const bool ok = f->args[a] == Kind::Int ? read_int(w).has_value()
                            : f->args[a] == Kind::Double ? read_double(w).has_value()
                                                         : true;
            if (!ok) {
                err << "fictif-probe: " << words[i] << ": argument " << a + 1 << " must be " << kind_name(f->args[a])
                    << ", not '" << w << "'\n";
                return kExitUsage;
            }
            call.words.push_back(w);
        }
        i += 1 + f->args.size();
        calls.push_back(std::move(call));
    }

    out << "library: " << driver.loaded_path() << "\n";
    for (const Call& call : calls) {
        std::vector<Argument> args;
        for (std::size_t a = 0; a < call.words.size(); ++a) {
            const std::string& w = call.words[a];
            const Kind k = call.f.args[a];
            // Both dereferences hold because the first pass refused words that do not parse. A
            // text argument gets the number 0 beside its word.
            args.emplace_back(k == Kind::Int ? *read_int(w) : k == Kind::Double ? *read_double(w) : 0, w);
        }
        const auto v = driver.call(call.f, args);
        // The error value is the driver's word for a device that gave no
        // answer, not a reading.
        const std::string shown = format_value(v, false);
        out << format_call(call.f, args) << " -> " << (gave_no_answer(call.f, v) ? "no answer (" + shown + ")" : shown) << "\n";
    }
    // A device that gave no answer shows in its line only; the exit status stays kExitOk.
    return kExitOk;
}

}  // namespace fictif::probe
