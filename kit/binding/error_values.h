// The in-band error values, as the interface's header names them for hosts:
// what an operation answers for a channel it does not serve, or when the
// device does not answer.
#ifndef FICTIF_KIT_ERROR_VALUES_H
#define FICTIF_KIT_ERROR_VALUES_H

#include <type_traits>

#include "fictif.h"

namespace fictif {

constexpr int kIntError = FICTIF_INT_ERROR;
constexpr double kDoubleError = FICTIF_DOUBLE_ERROR;

namespace kit {
// The error value of an operation whose result is T (int or double).
template <class T>
inline constexpr T error_value = std::is_same_v<T, int> ? T(kIntError) : T(kDoubleError);
}  // namespace kit

}  // namespace fictif

#endif
