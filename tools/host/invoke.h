// Calls an export of a loaded library with the signature that the naming
// rule gives its name.
#ifndef FICTIF_HOST_INVOKE_H
#define FICTIF_HOST_INVOKE_H

#include <string>
#include <vector>

#include "interface_catalogue.h"

namespace fictif::host {

struct Value {
    catalogue::Kind kind = catalogue::Kind::Int;
    int i = 0;
    double d = 0.0;
    const char* text = nullptr;  // a Text argument, or a Text or Name result

    static Value of_int(int v) { Value x; x.kind = catalogue::Kind::Int; x.i = v; return x; }
    static Value of_double(double v) { Value x; x.kind = catalogue::Kind::Double; x.d = v; return x; }
    static Value of_text(const char* v) { Value x; x.kind = catalogue::Kind::Text; x.text = v; return x; }

    // An int or double result as a number.
    double number() const { return kind == catalogue::Kind::Int ? i : d; }
};

// Calls the function at `address` as `f` with `args`, whose kinds must be
// `f.args`. The result carries `f.result` as its kind.
Value invoke(void* address, const catalogue::Function& f, const std::vector<Value>& args);

}  // namespace fictif::host

#endif
