// The shared result buffer of the text flavour: one for both prefixes and
// all four value operations, overwritten by each call; zero from load.
#include "number_text.h"
#include "text_ops.h"

namespace {
float monFloat;                                // the result, narrowed
char maChaine[fictif::kFixedTextSize];         // its "%f" text
}  // namespace

const char* fictif::text::publish_result(double result)
{
    monFloat = narrowed_to_float(result);
    format_fixed6(monFloat, maChaine);
    return maChaine;
}
