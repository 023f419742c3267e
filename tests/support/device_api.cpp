// Binds a loaded library's operations by export name, under each name a host may use.
#include "device_api.h"

#include <gtest/gtest.h>

#include "interface_catalogue.h"

namespace fictif::test {
namespace {

// Turns a library's exports into std::function members, so that tests call an operation the same
// way whichever name and calling convention it was bound under. The three bind_ functions give
// bind a stem and a signature; it gets the exported name from export_name and looks that up in the
// library. No check compares a signature with the export, so each must match the real parameters.
// The results hold bare addresses and do not keep the library loaded, so it must outlive them.
template <class R, class... A>
std::function<R(A...)> bind(const Library& library, Entry entry, const std::string& stem)
{
    const std::string name = export_name(stem, entry);
    void* address = library.symbol(name);
    // ADD_FAILURE records the failure without ending the test, so one run reports every missing
    // export. Calling the empty function returned here throws std::bad_function_call.
    if (!address) {
        ADD_FAILURE() << "export " << name << " is missing";
        return {};
    }
    // On 32-bit x86 the two conventions differ in who pops the arguments, so the cast must name
    // the right one before std::function hides the type. Both std entries are stdcall.
    if (entry == Entry::Cdecl) return reinterpret_cast<R(FICTIF_CDECL*)(A...)>(address);
    return reinterpret_cast<R(FICTIF_STDCALL*)(A...)>(address);
}

}  // namespace

std::string entry_label(Entry entry)
{
    switch (entry) {
    case Entry::Std: return "Std";
    case Entry::StdDecorated: return "StdDecorated";
    case Entry::Cdecl: return "Cdecl";
    }
    return "?";
}

const std::vector<Entry>& entries()
{
#ifdef _WIN32
    static const std::vector<Entry> all = {Entry::Std, Entry::StdDecorated, Entry::Cdecl};
#else
    static const std::vector<Entry> all = {Entry::Std, Entry::Cdecl};
#endif
    return all;
}

std::string export_name(const std::string& stem, Entry entry)
{
    // For the stem "sad" this gives "csad" or "stdsad"; only the decorated entry goes on to the
    // catalogue, which turns "stdsad" into "stdsad@12".
    const std::string plain = (entry == Entry::Cdecl ? "c" : "std") + stem;
    if (entry != Entry::StdDecorated) return plain;
    const auto function = catalogue::find(plain);
    // A name the catalogue does not know comes back undecorated, so the lookup in bind then tries
    // the plain export.
    return function ? function->decorated_name() : plain;
}

NativeOps bind_native(const Library& library, Entry entry)
{
    NativeOps ops;
    ops.ea = bind<int, int>(library, entry, "ea");
    ops.eb = bind<int, int>(library, entry, "eb");
    ops.rsa = bind<int, int>(library, entry, "rsa");
    ops.rsb = bind<int, int>(library, entry, "rsb");
    ops.ead = bind<double, int>(library, entry, "ead");
    ops.rsad = bind<double, int>(library, entry, "rsad");
    ops.sa = bind<int, int, int>(library, entry, "sa");
    ops.sb = bind<int, int, int>(library, entry, "sb");
    ops.sad = bind<double, int, double>(library, entry, "sad");
    ops.nea = bind<const char*, int>(library, entry, "nea");
    ops.nead = bind<const char*, int>(library, entry, "nead");
    ops.nsa = bind<const char*, int>(library, entry, "nsa");
    ops.nsad = bind<const char*, int>(library, entry, "nsad");
    ops.neb = bind<const char*, int>(library, entry, "neb");
    ops.nsb = bind<const char*, int>(library, entry, "nsb");
    ops.titre = bind<const char*>(library, entry, "titre");
    ops.detail = bind<const char*>(library, entry, "detail");
    return ops;
}

FloatingOps bind_floating(const Library& library, Entry entry)
{
    FloatingOps ops;
    // Channels are doubles here too. The suffix does not double the d of a stem: ead is bound to
    // "eadouble", eb to "ebdouble".
    ops.ead = bind<double, double>(library, entry, "eadouble");
    ops.eb = bind<double, double>(library, entry, "ebdouble");
    ops.sad = bind<double, double, double>(library, entry, "sadouble");
    ops.sb = bind<double, double, double>(library, entry, "sbdouble");
    ops.nead = bind<const char*, double>(library, entry, "neadouble");
    ops.nsad = bind<const char*, double>(library, entry, "nsadouble");
    ops.neb = bind<const char*, double>(library, entry, "nebdouble");
    ops.nsb = bind<const char*, double>(library, entry, "nsbdouble");
    return ops;
}

TextOps bind_text(const Library& library, Entry entry)
{
    using T = const char*;
    TextOps ops;
    ops.ead = bind<T, T>(library, entry, "eadstr");
    ops.eb = bind<T, T>(library, entry, "ebstr");
    ops.nead = bind<T, T>(library, entry, "neadstr");
    ops.nsad = bind<T, T>(library, entry, "nsadstr");
    ops.neb = bind<T, T>(library, entry, "nebstr");
    ops.nsb = bind<T, T>(library, entry, "nsbstr");
    ops.sad = bind<T, T, T>(library, entry, "sadstr");
    ops.sb = bind<T, T, T>(library, entry, "sbstr");
    return ops;
}

OutputSnapshot read_outputs(const NativeOps& ops)
{
    OutputSnapshot s{};
    // rsa, rsad and rsb must be bound, since an empty one throws. Channel 0 is the one analog
    // output the device model accepts.
    s.analog_int = ops.rsa(0);
    s.analog_double = ops.rsad(0);
    for (int relay = 0; relay < model::relay_count; ++relay) s.relays[relay] = ops.rsb(relay);
    return s;
}

}  // namespace fictif::test
