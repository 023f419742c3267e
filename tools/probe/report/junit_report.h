// The check's findings as a JUnit XML report, for CI systems and CTest:
// one test case per finding, named by its topic and the call or export it
// is about, so that a finding keeps its name from run to run.
#ifndef FICTIF_PROBE_JUNIT_REPORT_H
#define FICTIF_PROBE_JUNIT_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "check/findings.h"

namespace fictif::probe {

// The name of a finding's test case: a topic's tally is named by the
// topic ("inputs"); a failure by the call or export its detail begins
// with ("stdea(2)", "missing: cnsb").
std::string finding_name(const Finding& f);

void write_junit(const std::string& library, const std::vector<Finding>& findings, std::ostream& out);

}  // namespace fictif::probe

#endif
