// fictif-probe: a host program for driver libraries with the fictif
// interface. It loads a library by path and calls its exports by name.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include "driver.h"
#include "dynamic_library.h"
#include "panel.h"

namespace {

constexpr int kUsageError = 2;

const char kUsage[] =
    "usage: fictif-probe [show] [--raw] [--json] [LIB]\n"
    "\n"
    "  show      the device panel: device texts, then each channel's names and\n"
    "            readings (inputs) or read-backs (outputs) in every flavour\n"
    "  LIB       the driver library to load (default: the one beside the probe)\n"
    "  --raw     print texts as the library's Windows-1252 bytes\n"
    "  --json    print the panel as JSON\n"
    "  --help    this text\n"
    "  --version the probe's version\n";

std::string default_library()
{
    return fictif::host::beside_program(FICTIF_LIBRARY_FILE);
}

int usage_error(const std::string& message)
{
    std::cerr << "fictif-probe: " << message << "\n" << kUsage;
    return kUsageError;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);  // names are printed as UTF-8
    _setmode(_fileno(stdout), _O_BINARY);  // the bytes as written, "\n" line ends
#endif
    std::vector<std::string> args(argv + 1, argv + argc);
    bool raw = false, json = false;
    std::vector<std::string> words;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--version") {
            std::cout << "fictif-probe " FICTIF_VERSION "\n";
            return 0;
        }
        if (a == "--raw") raw = true;
        else if (a == "--json") json = true;
        else if (a.rfind("--", 0) == 0) return usage_error("unknown option " + a);
        else words.push_back(a);
    }
    if (!words.empty() && words[0] == "show") words.erase(words.begin());
    if (words.size() > 1) return usage_error("too many arguments");

    const std::string path = words.empty() ? default_library() : words[0];
    fictif::probe::Driver driver(path);
    if (!driver.loaded()) {
        std::cerr << "fictif-probe: " << fictif::probe::explain_load_failure(path, driver.error()) << "\n";
        return kUsageError;
    }
    if (json) fictif::probe::show_panel_json(driver, std::cout);
    else fictif::probe::show_panel(driver, raw, std::cout);
    return 0;
}
