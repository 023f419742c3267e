// The shared result buffer of the text flavour: one for both prefixes and
// all four value operations, overwritten by each call; zero from load.
#include "number_text.h"
#include "text_ops.h"

namespace {
char maChaine[fictif::kFixedTextSize];  // the "%f" text of the latest result
}  // namespace

namespace fictif::text {

const char* publish_result(double result)
{
    // The result narrowed: a value of each call's own, since nothing outside
    // the call sees it (a shared one would only be a race between threads).
    const float monFloat = narrowed_to_float(result);
    format_fixed6(monFloat, maChaine);
    return maChaine;
}

}  // namespace fictif::text
