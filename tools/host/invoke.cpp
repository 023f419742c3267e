// Calls an export with the signature its name gives.
#include "invoke.h"

#include <stdexcept>

#include "fictif.h"

namespace fictif::host {
namespace {

using catalogue::Convention;
using catalogue::Kind;

// Turns a signature known at run time into a typed function call. invoke reduces the argument
// kinds to a pattern of letters and picks the matching argument list, call_with then picks the
// return type, and call_as the calling convention. The address is cast to exactly that type, so a
// wrong catalogue entry would mean a call with the wrong stack layout.
template <class R, class... A>
R call_as(void* address, Convention convention, A... args)
{
    if (convention == Convention::Cdecl) return reinterpret_cast<R(FICTIF_CDECL*)(A...)>(address)(args...);
    return reinterpret_cast<R(FICTIF_STDCALL*)(A...)>(address)(args...);
}

template <class... A>
Value call_with(void* address, const catalogue::Function& f, A... args)
{
    Value result;
    result.kind = f.result;
    switch (f.result) {
    case Kind::Int: result.i = call_as<int>(address, f.convention, args...); break;
    case Kind::Double: result.d = call_as<double>(address, f.convention, args...); break;
    case Kind::Text:
    // The pointer is kept as returned, without copying the text, so it lasts as long as the
    // library keeps it.
    case Kind::Name: result.text = call_as<const char*>(address, f.convention, args...); break;
    }
    return result;
}

}  // namespace

Value invoke(void* address, const catalogue::Function& f, const std::vector<Value>& a)
{
    std::string pattern;
    for (Kind k : f.args) pattern += k == Kind::Int ? 'I' : k == Kind::Double ? 'D' : 'T';
    // Must come before the indexing below. The count is checked but the kinds of the values are
    // not: an int passed for a double would be read as 0.0.
    if (a.size() != f.args.size()) throw std::invalid_argument(f.name + ": wrong number of arguments");
    if (pattern.empty()) return call_with(address, f);
    if (pattern == "I") return call_with(address, f, a[0].i);
    if (pattern == "II") return call_with(address, f, a[0].i, a[1].i);
    if (pattern == "ID") return call_with(address, f, a[0].i, a[1].d);
    if (pattern == "D") return call_with(address, f, a[0].d);
    if (pattern == "DD") return call_with(address, f, a[0].d, a[1].d);
    if (pattern == "T") return call_with(address, f, a[0].text);
    if (pattern == "TT") return call_with(address, f, a[0].text, a[1].text);
    throw std::invalid_argument(f.name + ": no call shape for arguments " + pattern);
}

}  // namespace fictif::host
