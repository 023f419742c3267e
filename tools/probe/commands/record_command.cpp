// fictif-probe record: makes calls at chosen times and samples readings at
// a fixed rate, then writes them as CSV and as an SVG plot.
//
//   record LIB --every MS --for S [--csv FILE] [--svg FILE] [handout options] OP ARGS... [then OP ARGS... at T]...
//
// The calls before the first "then" are made at t = 0; the writes among
// them (two arguments: sa, sad, sb...) are made once, the readings (one
// argument, a number: ea, ead, eb, rsa...) are the columns recorded. Each
// "then" group of writes is made at its time T, in seconds.
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "driver/number_words.h"
#include "commands/commands.h"
#include "cp1252.h"
#include "driver/channel_scale.h"
#include "driver/format.h"
#include "report/recording.h"

namespace fictif::probe {
namespace {

using host::catalogue::Kind;
using Clock = std::chrono::steady_clock;

// One call with its arguments, used alike for a reading, which becomes a column, and for a write,
// which belongs to a Change. The function is held by value, so read_plan can put the typed word
// into its name without touching the catalogue's entry.
struct Call {
    host::catalogue::Function f;
    std::vector<Argument> args;
};
struct Change {
    // Seconds after the start of the recording. read_plan opens a "then" group at -1, meaning its
    // time has not been read yet, which is why times are tested with at < 0 or at >= 0.
    double at;  // s
    std::vector<Call> writes;
};

struct Plan {
    int every_ms = 100;
    // Negative until --for is read. read_plan refuses to go on with it negative, since a length
    // has no sensible default.
    double seconds = -1;
    std::string csv, svg;
    CsvStyle csv_style;
    std::string title, x_label, y_label;
    std::vector<Mark> marks;
    std::vector<Call> readings;
    std::vector<Change> changes;  // in time order; the first at 0
};

// The argument count separates the two sorts of call: ead takes a channel and gives a number, so
// it is a reading, while sad takes a channel and a value, so it is a write. column_of relies on
// this when it takes args[0] as the channel.
bool is_reading(const host::catalogue::Function& f)
{
    return f.args.size() == 1 && (f.result == Kind::Int || f.result == Kind::Double);
}

// Reads the plan from `words`, or says why not in `error`.
bool read_plan(const Driver& driver, const std::vector<std::string>& words, Plan& plan, std::string& error)
{
    // One index walks the whole command line: first over the options, then over the calls, so
    // options have to come before the first call.
    std::size_t i = 0;
    // Moves `i` onto the value, and the loop's own ++i then steps past it. With "--every 50 ea 0",
    // i goes 0, 1, 2 and stops at "ea". Call it once per option.
    const auto value_of = [&](const std::string& option) -> const std::string* {
        if (i + 1 >= words.size()) {
            error = option + " needs a value";
            return nullptr;
        }
        return &words[++i];
    };
    for (; i < words.size() && words[i].rfind("--", 0) == 0; ++i) {
        // A reference to the option's own word, so it still names the option after value_of has
        // moved `i`.
        const std::string& option = words[i];
        const std::string* value = value_of(option);
        if (!value) return false;
        if (option == "--every") {
            const auto ms = read_int(*value);
            // The comma operator sets `error` and then returns false; the error returns in this
            // function share this form.
            if (!ms || *ms < 1 || *ms > 3600000) return error = "--every takes milliseconds from 1 to 3600000, not '" + *value + "'", false;
            plan.every_ms = *ms;
        } else if (option == "--for") {
            const auto s = read_double(*value);
            // Written as !(*s > 0) rather than *s <= 0 so that a NaN, which fails each comparison,
            // is refused too.
            if (!s || !(*s > 0) || *s > 86400) return error = "--for takes seconds, more than 0 and at most 86400, not '" + *value + "'", false;
            plan.seconds = *s;
        } else if (option == "--csv") {
            plan.csv = *value;
        } else if (option == "--svg") {
            plan.svg = *value;
        } else if (option == "--title") {
            plan.title = *value;
        } else if (option == "--x-label") {
            plan.x_label = *value;
        } else if (option == "--y-label") {
            plan.y_label = *value;
        } else if (option == "--mark") {
            // The length test comes first so that at(1) and substr(2) stay inside the word:
            // "x=2.5" gives 2.5, while "x=" has nothing after the sign and gives no number.
            const auto v = value->size() > 2 && value->at(1) == '=' ? read_double(value->substr(2)) : std::nullopt;
            // at(0) is reached only when a number was read, which means the word has more than two
            // characters; an empty value stops at !v.
            if (!v || !std::isfinite(*v) || (value->at(0) != 'x' && value->at(0) != 'y'))
                return error = "--mark takes x=TIME or y=LEVEL, not '" + *value + "'", false;
            plan.marks.push_back({value->at(0) == 'x', *v});
        } else if (option == "--csv-style") {
            if (*value != "plain" && *value != "excel-fr") return error = "--csv-style is plain or excel-fr, not '" + *value + "'", false;
            plan.csv_style.excel_fr = *value == "excel-fr";
        } else if (option == "--digits") {
            const auto n = read_int(*value);
            if (!n || *n < 1 || *n > 17) return error = "--digits takes a number of significant digits from 1 to 17, not '" + *value + "'", false;
            plan.csv_style.digits = *n;
        } else {
            return error = "unknown option " + option, false;
        }
    }
    if (plan.seconds < 0) return error = "say how long to record with --for S", false;

    // The group at t = 0 exists from the start, so changes.back() is valid throughout the loop and
    // writes typed before any "then" have a place to go. It may stay empty.
    plan.changes.push_back({0, {}});
    while (i < words.size()) {
        const std::string& word = words[i];
        if (word == "then") {
            // The size test exempts the group at 0: "ea 0 then sa 0 100 at 2" is valid though
            // nothing is written at the start.
            if (plan.changes.back().writes.empty() && plan.changes.size() > 1) return error = "'then' with no call before 'at'", false;
            plan.changes.push_back({-1, {}});
            ++i;
            continue;
        }
        if (word == "at") {
            // Two cases share this message: no "then" group was opened, or the current one already
            // has its time.
            if (plan.changes.size() < 2 || plan.changes.back().at >= 0) return error = "'at' without 'then' before it", false;
            const auto t = i + 1 < words.size() ? read_double(words[i + 1]) : std::nullopt;
            // Compared with the group before, so two groups may share one time but a later one may
            // not go back. The negated form also refuses a NaN.
            if (!t || !(*t >= plan.changes[plan.changes.size() - 2].at))
                return error = "'at' takes a time in seconds, not before the one before it", false;
            if (plan.changes.back().writes.empty()) return error = "'then' with no call before 'at'", false;
            plan.changes.back().at = *t;
            i += 2;
            continue;
        }
        const auto f = host::catalogue::find(word);
        if (!f) return error = "unknown export '" + word + "'", false;
        // A function can be known to the catalogue and still be absent from this driver, so the
        // library itself is asked before anything is recorded.
        if (!driver.library().symbol(word)) return error = driver.path() + " does not export " + word, false;
        if (f->result == Kind::Name || f->args.empty()) return error = word + " is neither a reading nor a write", false;
        Call call{*f, {}};
        call.f.name = word;
        for (std::size_t a = 0; a < f->args.size(); ++a) {
            if (i + 1 + a >= words.size()) return error = word + " takes " + std::to_string(f->args.size()) + " arguments", false;
            const std::string& w = words[i + 1 + a];
            std::optional<double> number = read_double(w);
            // An Int argument is read again as a whole number, so a channel typed as "1.5" is
            // refused instead of being cut to 1.
            if (f->args[a] == Kind::Int) number = read_int(w) ? std::optional<double>(*read_int(w)) : std::nullopt;
            if (!number) return error = word + ": argument " + std::to_string(a + 1) + " must be a number, not '" + w + "'", false;
            // The word is kept beside its number.
            call.args.emplace_back(*number, w);
        }
        // Past the name and its arguments: for "sa 0 2048" that is three words.
        i += 1 + f->args.size();
        if (is_reading(*f)) {
            // Columns are fixed for the whole recording, so a reading cannot belong to a timed
            // group.
            if (plan.changes.size() > 1) return error = "readings (" + word + ") come before the first 'then'", false;
            plan.readings.push_back(std::move(call));
        } else {
            plan.changes.back().writes.push_back(std::move(call));
        }
    }
    if (plan.changes.back().at < 0) return error = "'then' calls need 'at T'", false;
    // Only the last group needs this test, as times do not go down from one "at" to the next.
    if (plan.changes.back().at > plan.seconds)
        return error = "'at " + format_double(plan.changes.back().at) + "' is past the end of the recording (--for " +
                       format_double(plan.seconds) + ")", false;
    return true;
}

// Every analog input in volts, when no reading is named.
void default_readings(const Driver& driver, Plan& plan)
{
    const auto ead = host::catalogue::find("stdead");
    if (!ead || !driver.exported("stdead")) return;
    // The inputs are counted through their name functions, in the counts or the volts flavour,
    // because the reading itself does not tell how many there are.
    const int inputs = driver.named_channel_count({"stdnea", "stdnead"});
    for (int ch = 0; ch < inputs; ++ch) plan.readings.push_back({*ead, {Argument(ch)}});
}

// A column: the channel's name and the unit its name gives (counts for an
// int reading, state for a binary one), or the call when it has no name.
Column column_of(const Driver& driver, const Call& reading)
{
    // The name is asked in the same calling family as the reading: stdead on channel 0 has the
    // stem "ead", hence "nead", hence the call stdnead(0).
    const std::string prefix(reading.f.convention == host::catalogue::Convention::Std ? "std" : "c");
    const std::string stem = reading.f.stem;
    const std::string name_stem = stem == "ead" || stem == "eadouble" ? "nead" : stem == "ea" ? "nea"
                                  : stem == "eb" || stem == "ebdouble"   ? "neb"
                                  : stem == "rsa"                        ? "nsa"
                                  : stem == "rsad"                       ? "nsad"
                                  : stem == "rsb"                        ? "nsb"
                                                                         : "";
    const bool counts = stem == "ea" || stem == "rsa", state = stem == "eb" || stem == "ebdouble" || stem == "rsb";
    Column column{format_call(reading.f, reading.args), counts ? "counts" : state ? "state" : "", "", "", state, stem == "rsb"};
    // The call's text is saved before the channel's name replaces it as the column's name.
    column.call = column.name;
    if (name_stem.empty()) return column;
    const int channel = static_cast<int>(reading.args[0].number);
    const auto name = driver.call(prefix + name_stem, {channel});
    // With no name, or an empty one, the column goes by its call.
    if (!name || !name->text || !*name->text) return column;
    column.channel_name = host::utf8_from_cp1252(name->text);
    const NameScale scale = scale_in_name(column.channel_name);
    column.name = scale.bare;
    // A unit in the name describes the converted value, so it must not replace "counts" or
    // "state".
    if (!counts && !state) column.unit = scale.unit;
    return column;
}

template <class Writer>
bool write_file(const std::string& path, const Writer& writer, std::ostream& err)
{
    std::ofstream file(host::host_path(path), std::ios::binary);
    if (file) writer(file);
    // Tested after the writing, so one check covers a file that did not open and a stream error
    // raised by the writer.
    if (!file) {
        err << "fictif-probe: record: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Runs in a fixed order: read the plan, try the output files, name the columns, then sample and
// change outputs on one clock, and write the results at the end. Nothing goes to the CSV or SVG
// while recording; the rows are held in memory until then.
int run_record(const Driver& driver, const std::vector<std::string>& words, std::ostream& out, std::ostream& err)
{
    Plan plan;
    std::string error;
    if (!read_plan(driver, words, plan, error)) {
        err << "fictif-probe: record: " << error << "\n";
        return kExitUsage;
    }
    if (plan.readings.empty()) default_readings(driver, plan);
    if (plan.readings.empty()) {
        err << "fictif-probe: record: name a reading to record (" << driver.path() << " has no analog input)\n";
        return kExitUsage;
    }
    // Check that the files can be written before spending the time.
    for (const std::string* path : {&plan.csv, &plan.svg}) {
        if (path->empty()) continue;
        // Opening for output also empties the file, so an earlier recording under the same name is
        // gone from here on, whatever happens later.
        if (!std::ofstream(host::host_path(*path), std::ios::binary)) {
            err << "fictif-probe: record: cannot write " << *path << "\n";
            return kExitUsage;
        }
    }

    Recording recording;
    // Columns follow the order of plan.readings, and read_all fills its rows in that same order;
    // the two are matched by position.
    for (const Call& r : plan.readings) recording.columns.push_back(column_of(driver, r));
    // Two columns of one name and unit are told apart by their calls.
    for (std::size_t c = 0; c < recording.columns.size(); ++c)
        for (std::size_t d = 0; d < recording.columns.size(); ++d)
            if (d != c && recording.columns[d].name == recording.columns[c].name && recording.columns[d].unit == recording.columns[c].unit)
                recording.columns[c].name += " [" + format_call(plan.readings[c].f, plan.readings[c].args) + "]";
    if (const auto title = driver.call("stdtitre", {}); title && title->text) {
        recording.device_title = host::utf8_from_cp1252(title->text);
    }
    recording.title = plan.title;
    // Set only when given, so that the recording's own default label survives.
    if (!plan.x_label.empty()) recording.x_label = plan.x_label;
    recording.y_label = plan.y_label;
    recording.marks = plan.marks;

    // Sample times, change times and sleeps are all measured from this one instant, on a clock
    // that setting the system time does not move.
    const auto start = Clock::now();
    const auto seconds_since_start = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    const auto at = [&](double s) { return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s)); };
    const auto read_all = [&] {
        std::vector<double> row;
        for (const Call& r : plan.readings) {
            const auto v = driver.call(r.f, r.args);
            row.push_back(gave_no_answer(r.f, v) ? NAN : v->number());  // no answer is no data
        }
        return row;
    };
    // One more than the number of intervals, to include t = 0: 10 s every 100 ms is 100 intervals
    // and 101 samples. The small addition keeps a quotient rounded to 99.99999999999999 from being
    // cut to 99.
    const auto samples = static_cast<long>(plan.seconds * 1000 / plan.every_ms + 1e-9) + 1;
    std::size_t next_change = 0;
    for (long k = 0; k < samples; ++k) {
        // Computed from k instead of added up, so a late sample does not push back the ones after
        // it.
        const double t = static_cast<double>(k) * plan.every_ms / 1000.0;
        // The changes due by this sample, each at its own time, with the
        // readings just before and just after it for the plot's step.
        while (next_change < plan.changes.size() && plan.changes[next_change].at <= t) {
            const Change& change = plan.changes[next_change++];
            std::this_thread::sleep_until(at(change.at));
            // Without writes there is no step to draw, which is the usual case of an empty group
            // at 0.
            if (change.writes.empty()) continue;
            Step step{0, read_all(), {}, {}};
            // Taken after the "before" readings and ahead of the writes, since the readings take
            // time themselves and would otherwise date the step too early.
            step.t = seconds_since_start();
            for (const Call& w : change.writes) {
                driver.call(w.f, w.args);
                if (!step.writes.empty()) step.writes += ' ';
                step.writes += format_call(w.f, w.args);
            }
            step.after = read_all();
            recording.steps.push_back(std::move(step));
        }
        std::this_thread::sleep_until(at(t));
        // The time really reached, not the planned t, so a slow driver or a change that ran late
        // shows in the data.
        recording.times.push_back(seconds_since_start());
        recording.rows.push_back(read_all());
    }

    const auto csv = [&](std::ostream& file) { write_csv(recording, plan.csv_style, file); };
    const auto svg = [&](std::ostream& file) { write_svg(recording, file); };
    // Standard output gets the CSV only when no file was asked for; with --svg alone, no CSV is
    // written.
    if (plan.csv.empty() && plan.svg.empty()) csv(out);
    if (!plan.csv.empty() && !write_file(plan.csv, csv, err)) return kExitUsage;
    if (!plan.svg.empty() && !write_file(plan.svg, svg, err)) return kExitUsage;
    return kExitOk;
}

}  // namespace fictif::probe
