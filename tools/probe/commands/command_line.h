// The probe's command line as UTF-8 words, on every platform: on Windows
// read from the wide command line, so that a path or a text outside the
// ANSI code page arrives whole.
#ifndef FICTIF_PROBE_COMMAND_LINE_H
#define FICTIF_PROBE_COMMAND_LINE_H

#include <string>
#include <vector>

namespace fictif::probe {

// The arguments after the program's name.
std::vector<std::string> command_line_arguments(int argc, char** argv);

}  // namespace fictif::probe

#endif
