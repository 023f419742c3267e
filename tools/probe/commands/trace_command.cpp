// fictif-probe trace FILE [--svg FILE]: a summary of a driver's trace (the
// <driver>.trace.csv a driver with settings writes when its trace is on):
// how often the host calls each function, from how many threads, how long
// the calls take, which gave no answer, the slowest, the link's events,
// and a timeline of the calls as SVG.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "dynamic_library.h"

namespace fictif::probe {
namespace {

// Turns a trace of driver calls, one CSV row per call or event, into a text summary and, on
// request, an SVG timeline. run_trace splits the rows with fields_of, checks the numbers with
// read_number and keeps the good ones as Line records; the rest are counted as unreadable. Calls
// and events share that record and are told apart by the function column. Tallies by function,
// thread and event text are then printed, and write_svg draws the same records with the start,
// span and function order already worked out for the report.
struct Line {
    double time = 0;
    std::string thread;  // "process:thread"
    std::string function, arguments, result;
    double duration_us = 0;
    bool event() const { return function == "event"; }
    bool no_answer() const { return result == "no answer"; }
};

// The fields of one CSV line, quotes undone.
std::vector<std::string> fields_of(const std::string& text)
{
    // Starts with one empty field, so an empty line gives one field rather than none, and "a,,b"
    // gives three.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one, and the extra ++i skips its twin. The
            // quoted field "a,""b""" therefore reads as a,"b" with its comma kept.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') fields.back() += '"', ++i;
            else if (c == '"') quoted = false;
            else fields.back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // A comma outside quotes opens the next field, so a trailing comma yields a last empty
            // one.
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return fields;
}

// True when a number is read and nothing follows it: "12.5" passes, "12x" does not. In the second
// case value has already been overwritten with 12, so callers must not use it after a false.
bool read_number(const std::string& text, double& value)
{
    if (text.empty()) return false;
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    in >> value;
    // The stream is tested before peek, because peek at the end of the input sets the fail bit
    // itself.
    return in && in.peek() == std::char_traits<char>::eof();
}

// The classic locale keeps the decimal sign a point and adds no digit grouping, which SVG
// coordinates depend on.
std::string fixed(double value, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

std::string xml_text(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// The calls as dots on a timeline, a row per function; no answers in red,
// the trace's events as ticks along the top.
void write_svg(const std::vector<Line>& lines, const std::vector<std::string>& functions, double start, double span,
               std::ostream& out)
{
    const int left = 130, width = 700, row = 18, top = 30;
    const int height = top + row * static_cast<int>(functions.size()) + 40;
    // Pixels per second: a 10 s span gives 70, so a call 2.5 s after the start lands at x = 130 +
    // 175 = 305. With a single instant the scale is 0 and all marks sit on the left edge, with no
    // division by zero.
    const double scale = span > 0 ? width / span : 0;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << left + width + 20 << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"11\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << "<text x=\"" << left << "\" y=\"14\">calls over " << fixed(span, 3)
        << " s (red: no answer; ticks: events)</text>\n";
    std::map<std::string, int> row_of;
    for (std::size_t i = 0; i < functions.size(); ++i) {
        row_of[functions[i]] = static_cast<int>(i);
        // The middle of the row: the second function (i = 1) gets y = 30 + 18 + 9 = 57.
        const int y = top + row * static_cast<int>(i) + row / 2;
        out << "<text x=\"" << left - 6 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">" << xml_text(functions[i])
            << "</text>\n<line x1=\"" << left << "\" x2=\"" << left + width << "\" y1=\"" << y << "\" y2=\"" << y
            << "\" stroke=\"#ddd\"/>\n";
    }
    for (const Line& line : lines) {
        const double x = left + (line.time - start) * scale;
        if (line.event()) {
            out << "<line x1=\"" << fixed(x, 1) << "\" x2=\"" << fixed(x, 1) << "\" y1=\"20\" y2=\"" << top
                << "\" stroke=\"#888\"><title>" << xml_text(line.arguments) << "</title></line>\n";
            continue;
        }
        // The functions passed in must name every call's function; operator[] would put a missing
        // one on row 0.
        const int y = top + row * row_of[line.function] + row / 2;
        out << "<circle cx=\"" << fixed(x, 1) << "\" cy=\"" << y << "\" r=\"2.5\" fill=\""
            << (line.no_answer() ? "#d62728" : "#1f77b4") << "\"/>\n";
    }
    const int axis = top + row * static_cast<int>(functions.size()) + 12;
    out << "<line x1=\"" << left << "\" x2=\"" << left + width << "\" y1=\"" << axis << "\" y2=\"" << axis
        << "\" stroke=\"black\"/>\n<text x=\"" << left << "\" y=\"" << axis + 14 << "\">0 s</text>\n<text x=\""
        << left + width << "\" y=\"" << axis + 14 << "\" text-anchor=\"end\">" << fixed(span, 3) << " s</text>\n</svg>\n";
}

}  // namespace

int run_trace(const std::vector<std::string>& words, std::ostream& out, std::ostream& err)
{
    std::string file, svg;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A closing --svg with no file after it fails this test and falls to the next branch,
        // which prints the usage.
        if (words[i] == "--svg" && i + 1 < words.size()) {
            svg = words[++i];
        } else if (words[i].rfind("--", 0) == 0) {
            err << "fictif-probe: trace: unknown option " << words[i] << " (trace FILE [--svg FILE])\n";
            return kExitUsage;
        } else if (file.empty()) {
            file = words[i];
        } else {
            err << "fictif-probe: trace: unexpected argument '" << words[i] << "'\n";
            return kExitUsage;
        }
    }
    if (file.empty()) {
        err << "fictif-probe: trace: name the trace file (<driver>.trace.csv)\n";
        return kExitUsage;
    }
    std::ifstream in(host::native_path(file), std::ios::binary);
    if (!in) {
        err << "fictif-probe: trace: cannot read " << file << "\n";
        return kExitUsage;
    }
    std::vector<Line> lines;
    std::size_t unreadable = 0;
    for (std::string text; std::getline(in, text);) {
        const std::vector<std::string> f = fields_of(text);
        // Tested on every row, not just the first, so a header repeated further down is not
        // counted as unreadable.
        if (f.size() == 7 && f[0] == "time") continue;  // a header
        Line line;
        if (f.size() != 7 || !read_number(f[0], line.time)) {
            ++unreadable;
            continue;
        }
        line.thread = f[1] + ":" + f[2];
        line.function = f[3];
        line.arguments = f[4];
        line.result = f[5];
        // The function must be set before this test, since event() reads it. An event's duration
        // field is not looked at.
        if (!line.event() && !read_number(f[6], line.duration_us)) {
            ++unreadable;
            continue;
        }
        lines.push_back(line);
    }
    // Pointers into lines, which must not grow or be reordered from here on.
    std::vector<const Line*> calls;
    for (const Line& line : lines) {
        if (!line.event()) calls.push_back(&line);
    }
    out << "trace: " << file << "\n";
    if (lines.empty()) {
        out << "no calls" << (unreadable ? " (" + std::to_string(unreadable) + " lines unreadable)" : std::string()) << "\n";
        // A file that is empty or holds just a header succeeds; one with nothing but unreadable
        // rows fails.
        return unreadable ? kExitUsage : kExitOk;
    }
    double start = lines.front().time, end = start;
    // Scans all rows, events included, so the rows need not be in time order.
    for (const Line& line : lines) start = std::min(start, line.time), end = std::max(end, line.time);
    const double span = end - start;

    struct Tally {
        std::size_t calls = 0, no_answers = 0;
        double total_us = 0, slowest_us = 0;
    };
    std::map<std::string, Tally> by_function;
    std::map<std::string, std::size_t> by_thread, events;
    std::size_t no_answers = 0;
    for (const Line* call : calls) {
        Tally& tally = by_function[call->function];
        ++tally.calls;
        tally.total_us += call->duration_us;
        tally.slowest_us = std::max(tally.slowest_us, call->duration_us);
        tally.no_answers += call->no_answer();
        no_answers += call->no_answer();
        ++by_thread[call->thread];
    }
    for (const Line& line : lines) {
        if (line.event()) ++events[line.arguments];
    }
    out << calls.size() << " calls over " << fixed(span, 3) << " s";
    if (span > 0) out << " (" << fixed(static_cast<double>(calls.size()) / span, 1) << " a second)";
    out << ", from " << by_thread.size() << (by_thread.size() == 1 ? " thread" : " threads") << "; " << no_answers
        << " gave no answer\n";
    if (unreadable) out << unreadable << " lines unreadable, left out\n";

    out << "\nfunction          calls  no answer  mean us  slowest us\n";
    std::vector<std::string> functions;
    for (const auto& [name, tally] : by_function) functions.push_back(name);
    // Busiest function first, equal counts by name, so the order is fully determined. The
    // timeline's rows follow it too.
    std::sort(functions.begin(), functions.end(), [&](const std::string& a, const std::string& b) {
        return by_function[a].calls != by_function[b].calls ? by_function[a].calls > by_function[b].calls : a < b;
    });
    for (const std::string& name : functions) {
        const Tally& t = by_function[name];
        char row[160];
        // The division is sound because a tally exists only once a call has been counted in it.
        // Calls of 10, 20 and 60 us show a mean of 30.0 and a slowest of 60.
        std::snprintf(row, sizeof row, "%-16s %6zu %10zu %8s %11s\n", name.c_str(), t.calls, t.no_answers,
                      fixed(t.total_us / static_cast<double>(t.calls), 1).c_str(), fixed(t.slowest_us, 0).c_str());
        out << row;
    }

    out << "\nslowest calls:\n";
    // Sorts a copy of the pointers, leaving the records where they are. Calls of equal duration
    // come in no particular order.
    std::vector<const Line*> slowest = calls;
    std::sort(slowest.begin(), slowest.end(), [](const Line* a, const Line* b) { return a->duration_us > b->duration_us; });
    for (std::size_t i = 0; i < slowest.size() && i < 5; ++i) {
        const Line& c = *slowest[i];
        out << "  " << fixed(c.duration_us, 0) << " us  " << c.function << "(" << c.arguments << ") -> " << c.result
            << "  at " << fixed(c.time - start, 3) << " s, thread " << c.thread << "\n";
    }
    out << "\nthreads:\n";
    for (const auto& [thread, count] : by_thread) out << "  " << thread << ": " << count << " calls\n";
    if (!events.empty()) {
        out << "\nevents:\n";
        for (const auto& [text, count] : events) out << "  " << count << " x " << text << "\n";
    }
    // The summary is already printed by now, so a plot that cannot be opened changes the exit code
    // but loses no text.
    if (!svg.empty()) {
        std::ofstream plot(host::native_path(svg), std::ios::binary);
        write_svg(lines, functions, start, span, plot);
        if (!plot) {
            err << "fictif-probe: trace: cannot write " << svg << "\n";
            return kExitUsage;
        }
        out << "\ntimeline: " << svg << "\n";
    }
    return kExitOk;
}

}  // namespace fictif::probe
