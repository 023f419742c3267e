// fictif-probe: a host program for driver libraries with the fictif
// interface. It loads a library by path and calls its exports by name,
// knowing each export's signature from its name.
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "commands.h"
#include "driver.h"
#include "dynamic_library.h"
#include "panel.h"

namespace {

using namespace fictif::probe;

const char kUsage[] =
    "usage: fictif-probe [show] [--raw] [--json] [LIB]\n"
    "       fictif-probe call LIB OP [ARG...] [OP [ARG...]]...\n"
    "       fictif-probe check [--json] [LIB]\n"
    "       fictif-probe record LIB [--every MS] --for S [--csv FILE] [--svg FILE]\n"
    "                    [OP ARG...]... [then OP ARG... at T]...\n"
    "       fictif-probe watch LIB [--every MS]\n"
    "\n"
    "  show    the device panel: the device texts, then each channel's names and\n"
    "          its reading (inputs) or read-back (outputs) in every flavour\n"
    "  call    calls exports in order, in one process, so that state carries\n"
    "          from one call to the next; one line per call\n"
    "  check   whether LIB keeps the interface: exports, aliases, calling\n"
    "          conventions, texts, inputs, outputs, error values; exit status 0\n"
    "          only when every finding holds\n"
    "  record  makes the writes among the OPs at t = 0 and each 'then' group at\n"
    "          T s; samples the readings among them (default: every analog\n"
    "          input) every MS ms (default 100) for S s; CSV on the standard\n"
    "          output unless --csv or --svg (a plot) is given\n"
    "  watch   a live panel of every channel, redrawn every MS ms (default 100);\n"
    "          keys: a sets an analog output, 0-9 switches a relay, q quits\n"
    "\n"
    "  LIB     the driver library (default: the one installed with the probe)\n"
    "  --raw   print texts as the library's Windows-1252 bytes\n"
    "  --json  print the panel or the report as JSON\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 done, 1 check found faults, 2 bad input (no such library,\n"
    "unknown export, wrong arguments).\n";

// The library built or installed with the probe: beside it, or in ../lib.
std::string default_library()
{
    const std::string beside = fictif::host::beside_program(FICTIF_LIBRARY_FILE);
#ifdef _WIN32
    return beside;
#else
    const std::string installed = fictif::host::program_directory() + "/../lib/" FICTIF_LIBRARY_FILE;
    return access(beside.c_str(), F_OK) == 0 ? beside : installed;
#endif
}

int usage_error(const std::string& message)
{
    std::cerr << "fictif-probe: " << message << "\n(fictif-probe --help for usage)\n";
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);           // names are printed as UTF-8
    _setmode(_fileno(stdout), _O_BINARY);  // the bytes as written, "\n" line ends
#endif
    std::vector<std::string> words;
    bool raw = false, json = false;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // After "call LIB", every word is an export or an argument ("-1" too).
        const bool in_call = !words.empty() && (words[0] == "call" || words[0] == "record" || words[0] == "watch") && words.size() >= 2;
        if (options_end || in_call || a.rfind("--", 0) != 0) {
            words.push_back(a);
        } else if (a == "--") {
            options_end = true;
        } else if (a == "--help") {
            std::cout << kUsage;
            return kExitOk;
        } else if (a == "--version") {
            std::cout << "fictif-probe " FICTIF_VERSION "\n";
            return kExitOk;
        } else if (a == "--raw") {
            raw = true;
        } else if (a == "--json") {
            json = true;
        } else {
            return usage_error("unknown option " + a);
        }
    }

    std::string command = "show";
    if (!words.empty() && (words[0] == "show" || words[0] == "call" || words[0] == "check" || words[0] == "record" || words[0] == "watch")) {
        command = words[0];
        words.erase(words.begin());
    }
    std::string path;
    if (command == "call" || command == "record" || command == "watch") {
        if (words.empty()) return usage_error(command + ": name the library, then the exports to call");
        path = words[0];
        words.erase(words.begin());
        if (json) return usage_error("--json is for show and check");
    } else {
        if (words.size() > 1) return usage_error("unexpected argument '" + words[1] + "'");
        path = words.empty() ? default_library() : words[0];
    }

    const Driver driver(path);
    if (!driver.loaded()) {
        std::cerr << "fictif-probe: " << explain_load_failure(path, driver.error()) << "\n";
        return kExitUsage;
    }
    if (command == "call") return run_calls(driver, words, std::cout, std::cerr);
    if (command == "record") return run_record(driver, words, std::cout, std::cerr);
    if (command == "watch") return run_watch(driver, words, std::cerr);
    if ((command == "show" || command == "check") && !driver.has_any_export()) {
        std::cerr << "fictif-probe: " << path << " exports none of the driver interface\n";
        return kExitUsage;
    }
    if (command == "check") return run_check(driver, json, std::cout);
    if (json) show_panel_json(driver, std::cout);
    else show_panel(driver, raw, std::cout);
    return kExitOk;
}
