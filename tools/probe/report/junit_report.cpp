// Writes the check's findings as a JUnit XML report.
#include "report/junit_report.h"

#include <map>

namespace fictif::probe {
namespace {

// The length of the UTF-8 sequence at `s[i]`, or 0 if it is not one.
std::size_t utf8_sequence(const std::string& s, std::size_t i)
{
    // Unsigned before any shift: where char is signed, a byte above 0x7F would be negative and
    // match no pattern below.
    const auto c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 6, so 2 bytes. A continuation byte
    // (0x80 to 0xBF) fits no case and gives 0.
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
    return n;
}

// Text for an XML attribute or element: escaped, control characters and
// bytes that are not UTF-8 (a driver's text) as U+FFFD.
std::string xml(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const std::size_t n = utf8_sequence(text, i);
        if (n == 0 || (n == 1 && static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')) {
            out += "\xEF\xBF\xBD";
            // A bad byte has n == 0, so step by one to keep the loop moving and try again at the
            // next byte.
            i += n ? n : 1;
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Written as a reference because an XML parser turns a raw newline in an attribute value
        // into a space.
        case '\n': out += "&#10;"; break;
        default: out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

}  // namespace

// Cuts the detail after its first call or word: "stdea(2) gave 5" becomes "stdea(2)". A "missing:
// " detail is kept whole, as its first word alone would not tell which export.
std::string finding_name(const Finding& f)
{
    const std::string& d = f.detail;
    if (d.rfind("missing: ", 0) == 0) return d;
    const std::size_t open = d.find('('), space = d.find(' ');
    // A parenthesis after the first space belongs to later text, not to the name. With no space at
    // all, `space` is npos, the largest value, so the test still holds.
    if (open != std::string::npos && open < space) {
        const std::size_t close = d.find(')', open);
        if (close != std::string::npos) return d.substr(0, close + 1);
    }
    return d.substr(0, space);
}

void write_junit(const std::string& library, const std::vector<Finding>& findings, std::ostream& out)
{
    int failures = 0, skipped = 0;
    for (const auto& f : findings) failures += !f.ok, skipped += !f.checked;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out << "<testsuites>\n  <testsuite name=\"fictif-probe check\" tests=\"" << findings.size() << "\" failures=\"" << failures
        << "\" errors=\"0\" skipped=\"" << skipped << "\">\n";
    out << "    <properties><property name=\"library\" value=\"" << xml(library) << "\"/></properties>\n";
    std::map<std::string, int> seen;  // a name given twice gets " #2", in report order
    for (const Finding& f : findings) {
        std::string name = f.tally ? f.topic : f.topic + ": " + finding_name(f);
        // The count is kept under the name without its suffix, so a third "x" becomes "x #3".
        if (const int n = ++seen[name]; n > 1) name += " #" + std::to_string(n);
        out << "    <testcase classname=\"fictif-probe.check\" name=\"" << xml(name) << "\"";
        if (f.ok && f.checked) {
            out << "/>\n";
        } else if (!f.checked) {
            out << ">\n      <skipped message=\"" << xml(f.detail) << "\"/>\n    </testcase>\n";
        } else {
            out << ">\n      <failure message=\"" << xml(f.detail) << "\"/>\n    </testcase>\n";
        }
    }
    out << "  </testsuite>\n</testsuites>\n";
}

}  // namespace fictif::probe
