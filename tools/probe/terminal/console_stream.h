// Where the probe's UTF-8 text goes. On a Windows console it is written as
// UTF-16 with WriteConsoleW, which shows every character whatever the
// console's code page and needs no virtual-terminal mode; into a pipe or a
// file, and on every other system, it stays UTF-8 bytes, unchanged.
#ifndef FICTIF_PROBE_TERMINAL_CONSOLE_STREAM_H
#define FICTIF_PROBE_TERMINAL_CONSOLE_STREAM_H

#include <string>

namespace fictif::probe {

// Points std::cout and std::cerr at the console where they are one, and
// makes them write bytes as they are ("\n" line ends) where they are not.
void use_console_output();

// `utf8` as UTF-16, for the console API. A byte that starts no character
// becomes U+FFFD.
std::wstring utf16_from_utf8(const std::string& utf8);

}  // namespace fictif::probe

#endif
