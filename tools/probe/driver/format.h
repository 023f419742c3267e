// How the probe writes values.
#ifndef FICTIF_PROBE_FORMAT_H
#define FICTIF_PROBE_FORMAT_H

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/argument.h"
#include "invoke.h"

namespace fictif::probe {

// The shortest text that reads back as `d` ("3.33", "-777", "inf", "nan").
std::string format_double(double d);

// What a text flavour answers for a value result `d`: the "%f" text of `d`
// narrowed to float ("3.330000", "-777.000000", "inf").
std::string text_flavour_answer(double d);

// A result as the probe shows it: numbers plainly, texts in quotes. Texts
// are converted from Windows-1252 to UTF-8 unless `raw`; "-" stands for an
// export the library does not have.
std::string format_value(const std::optional<host::Value>& v, bool raw, bool quote_texts = true);

// A call as messages show it: `stdsadstr("0", "2.5")`, `stdsad(0, 2.5)`.
std::string format_call(const host::catalogue::Function& f, const std::vector<Argument>& args);

// A JSON string literal of `utf8`.
std::string json_string(const std::string& utf8);

// A double as a JSON number; NaN and the infinities, which JSON has no
// number for, as the strings "nan", "inf", "-inf".
std::string json_number(double d);

// The probe's version, as the JSON forms give it first.
std::string json_version_member();

// Bad input, for a caller that asked for JSON: {"probe_version", "error"}.
void print_json_error(const std::string& message, std::ostream& out);

}  // namespace fictif::probe

#endif
