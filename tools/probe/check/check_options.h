// What a check covers: the options of fictif-probe check, as the command
// line gives them.
#ifndef FICTIF_PROBE_CHECK_OPTIONS_H
#define FICTIF_PROBE_CHECK_OPTIONS_H

namespace fictif::probe {

struct CheckOptions {
    bool host_profile = false;      // the functions and their aliases only, not the class's symbols
    bool exercise_outputs = false;  // calls that write an output may be made
    bool hostile_outputs = false;   // any value to any output, hostile ones too (a simulated device)
    // Values an analog output may be set to, in the unit of sad (besides
    // what it read back at the start); none when min > max.
    double output_min = 1, output_max = 0;
    bool exact_outputs = false;  // an analog output stores exactly what it is asked (a simulated device)
    bool allow_no_answer = false;  // a device that gives no answer (not attached) passes
    double slow_ms = 5;            // a call slower than this is a finding
    // Two readings of an input agree when they differ by at most
    // absolute + relative × the larger magnitude; 0, 0: exactly.
    double absolute_tolerance = 0, relative_tolerance = 0;
    double timeout_seconds = 2;
};

}  // namespace fictif::probe

#endif
