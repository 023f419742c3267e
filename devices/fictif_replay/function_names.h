// The interface's function names, as a recording names its calls: the
// operation and the flavour of "stdeadouble", "cnsbstr", "stdtitre".
#ifndef FICTIF_DEVICES_FICTIF_REPLAY_FUNCTION_NAMES_H
#define FICTIF_DEVICES_FICTIF_REPLAY_FUNCTION_NAMES_H

#include <optional>
#include <string_view>

namespace replay {

enum class Op { ea, ead, eb, rsa, rsad, rsb, sa, sad, sb, nea, nead, nsa, nsad, neb, nsb, titre, detail };
enum class Flavour { native, floating, text };

struct Named {
    Op op;
    Flavour flavour;
};

// The operation and flavour `name` names (std or c prefix), or nothing.
std::optional<Named> named_function(std::string_view name);

}  // namespace replay

#endif
