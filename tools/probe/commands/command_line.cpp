// The command line as UTF-8 words, from the wide command line on Windows.
#include "commands/command_line.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace fictif::probe {

#ifdef _WIN32
namespace {

std::string utf8_of(const wchar_t* wide)
{
    // Length -1 makes the call count the terminating zero too: a word of two ASCII letters gives n
    // = 3. So 1 is an empty word and 0 a failure, and both become "".
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) return "";
    std::string text(static_cast<std::size_t>(n - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), n, nullptr, nullptr);
    return text;
}

}  // namespace

std::vector<std::string> command_line_arguments(int, char**)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's name. If the split failed, `words` is null and the
    // list stays empty.
    for (int i = 1; words && i < count; ++i) arguments.push_back(utf8_of(words[i]));
    LocalFree(words);
    return arguments;
}
#else
std::vector<std::string> command_line_arguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }
#endif

}  // namespace fictif::probe
