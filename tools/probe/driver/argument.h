// An argument of a call the probe makes, in every form a flavour takes it.
#ifndef FICTIF_PROBE_ARGUMENT_H
#define FICTIF_PROBE_ARGUMENT_H

#include <string>
#include <utility>

namespace fictif::probe {

// A number, for an int or double parameter, and the text a text parameter
// takes and a message shows ("2.5").
struct Argument {
    double number;
    std::string text;
    Argument(double n);  // text: format_double(n), in format.cpp with the other printed forms
    Argument(int n) : Argument(static_cast<double>(n)) {}
    Argument(double n, std::string t) : number(n), text(std::move(t)) {}
};

}  // namespace fictif::probe

#endif
