// The native operations of a loaded library, bound under one of the names a
// host can use for them.
#ifndef FICTIF_TESTS_DEVICE_API_H
#define FICTIF_TESTS_DEVICE_API_H

#include <functional>
#include <string>

#include "device_model.h"
#include "fictif.h"
#include "library.h"

namespace fictif::test {

enum class Entry {
    Std,           // "stdsad"
    StdDecorated,  // "stdsad@12" (Windows only)
    Cdecl,         // "csad"
};

std::string entry_label(Entry entry);

// The entries a host can bind on this platform.
const std::vector<Entry>& entries();

// The exported name of the function `stem` (with its flavour suffix, e.g.
// "eadouble") under `entry`.
std::string export_name(const std::string& stem, Entry entry);

struct NativeOps {
    std::function<int(int)> ea, eb, rsa, rsb;
    std::function<double(int)> ead, rsad;
    std::function<int(int, int)> sa, sb;
    std::function<double(int, double)> sad;
    std::function<const char*(int)> nea, nead, nsa, nsad, neb, nsb;
    std::function<const char*()> titre, detail;
};

// The floating flavour: every argument a double.
struct FloatingOps {
    std::function<double(double)> ead, eb;
    std::function<double(double, double)> sad, sb;
    std::function<const char*(double)> nead, nsad, neb, nsb;
};

// The text flavour: every argument a text.
struct TextOps {
    std::function<const char*(const char*)> ead, eb, nead, nsad, neb, nsb;
    std::function<const char*(const char*, const char*)> sad, sb;
};

// Binds every operation of a flavour; a missing export is a test failure
// and leaves its member empty.
NativeOps bind_native(const Library& library, Entry entry);
FloatingOps bind_floating(const Library& library, Entry entry);
TextOps bind_text(const Library& library, Entry entry);

// Everything the output memory holds, read through the read-backs of `ops`.
OutputSnapshot read_outputs(const NativeOps& ops);

}  // namespace fictif::test

#endif
