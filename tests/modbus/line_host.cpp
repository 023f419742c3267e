// A host that keeps a driver loaded and calls it one line at a time, for
// tests that drive it over time from outside (the Modbus driver's, whose
// server they stop and start between calls):
//
//   line_host LIBRARY        then, on the standard input:  stdead 0
//                                                          stdsad 0 2.5
//
// Each line is one call, by export name with its arguments; the answer is
// one line: the result, then the call's duration in microseconds
// ("2.5 183"). Texts come back in quotes, as their bytes. The line
// "reload" unloads the driver and loads it again, as a host that closes and
// reopens a session does ("reloaded"). An empty line or the end of the
// input ends it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dynamic_library.h"
#include "interface_catalogue.h"
#include "invoke.h"

namespace {

using fictif::host::Value;
using fictif::host::catalogue::Kind;

std::string shown(const Value& v)
{
    char text[64];
    switch (v.kind) {
    case Kind::Int: return std::to_string(v.i);
    case Kind::Double: std::snprintf(text, sizeof text, "%.17g", v.d); return text;
    default: return std::string("\"") + (v.text ? v.text : "(null)") + "\"";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: line_host LIBRARY\n";
        return 2;
    }
    auto library = std::make_unique<fictif::host::DynamicLibrary>(argv[1]);
    if (!library->loaded()) {
        std::cerr << "line_host: cannot load " << argv[1] << ": " << library->error() << "\n";
        return 2;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        if (line == "reload") {
            library.reset();
            library = std::make_unique<fictif::host::DynamicLibrary>(argv[1]);
            std::cout << (library->loaded() ? "reloaded" : "error: " + library->error()) << std::endl;
            continue;
        }
        std::istringstream words(line);
        std::string name;
        words >> name;
        const auto f = fictif::host::catalogue::find(name);
        void* address = f && library->loaded() ? library->symbol(name) : nullptr;
        if (!address) {
            std::cout << "error: no export " << name << std::endl;
            continue;
        }
        std::vector<std::string> texts(f->args.size());
        std::vector<Value> args;
        for (std::size_t i = 0; i < f->args.size(); ++i) {
            words >> texts[i];
            if (f->args[i] == Kind::Int) args.push_back(Value::of_int(std::atoi(texts[i].c_str())));
            else if (f->args[i] == Kind::Double) args.push_back(Value::of_double(std::strtod(texts[i].c_str(), nullptr)));
            else args.push_back(Value::of_text(texts[i].c_str()));
        }
        const auto start = std::chrono::steady_clock::now();
        const Value result = fictif::host::invoke(address, *f, args);
        const auto took = std::chrono::steady_clock::now() - start;
        std::cout << shown(result) << " " << std::chrono::duration_cast<std::chrono::microseconds>(took).count()
                  << std::endl;
    }
    return 0;
}
