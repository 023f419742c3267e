// The check's findings: their form between worker and probe, and the
// report, as text or JSON.
#include "check/findings.h"

#include "driver/format.h"

namespace fictif::probe {

// "ok", "checked" and "tally" as 0 or 1, then the topic, a tab and the
// detail.
std::string encode_finding(const Finding& f)
{
    // Nothing is escaped, so a topic must hold no tab. A failed, checked tally on "threads"
    // becomes "011threads", a tab and the detail.
    return std::string(f.ok ? "1" : "0") + (f.checked ? "1" : "0") + (f.tally ? "1" : "0") + f.topic + "\t" + f.detail;
}

std::optional<Finding> decode_finding(const std::string& text)
{
    const auto tab = text.find('\t');
    // The first tab ends the topic, so later tabs stay in the detail. It must stand at index 3 or
    // beyond, after the three flags: "10", a tab and "x" has it at 2 and gives nothing.
    if (text.size() < 3 || tab == std::string::npos || tab < 3) return std::nullopt;
    // The members are filled in the order Finding declares them, with the flags "checked" and
    // "tally" last. A flag character other than '1' reads as false.
    return Finding{text[0] == '1', text.substr(3, tab - 3), text.substr(tab + 1), text[1] == '1', text[2] == '1'};
}

void print_findings(const std::string& library, const std::vector<Finding>& findings, bool json, std::ostream& out)
{
    int failed = 0, unchecked = 0;
    // Each bool adds 0 or 1. A finding can count in both sums.
    for (const auto& f : findings) failed += !f.ok, unchecked += !f.checked;
    if (json) {
        out << "{\n  " << json_version_member() << ",\n  \"library\": " << json_string(library) << ",\n  \"findings\": [";
        for (std::size_t i = 0; i < findings.size(); ++i) {
            const auto& f = findings[i];
            // "checked" is written only when false, so a reader of the JSON takes a missing one as
            // true.
            out << (i ? ",\n" : "\n") << "    {\"ok\": " << (f.ok ? "true" : "false") << ", \"topic\": " << json_string(f.topic)
                << ", \"detail\": " << json_string(f.detail) << (f.checked ? "" : ", \"checked\": false") << "}";
        }
        out << "\n  ],\n  \"failed\": " << failed << ",\n  \"not_checked\": " << unchecked
            << ",\n  \"conforms\": " << (failed ? "false" : "true") << "\n}\n";
        return;
    }
    out << "checking " << library << "\n";
    // Not checked is tested before ok, while the verdict below depends on the failed count alone.
    for (const auto& f : findings) out << (!f.checked ? "--    " : f.ok ? "ok    " : "FAIL  ") << f.topic << ": " << f.detail << "\n";
    const std::string not_checked = unchecked ? " (" + std::to_string(unchecked) + " not checked)" : "";
    out << (failed ? "does not conform: " + std::to_string(failed) + " finding" + (failed == 1 ? "" : "s") + " failed"
                   : "conforms: every finding holds")
        << not_checked << "\n";
}

}  // namespace fictif::probe
