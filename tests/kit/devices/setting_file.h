// The one setting of the configured devices: a decimal integer at the start
// of a file, read with the C runtime's plain file calls (a stream library
// or the scanf family would cost the DLL far more than the kit's folder).
#ifndef FICTIF_TESTS_SETTING_FILE_H
#define FICTIF_TESTS_SETTING_FILE_H

#include <cstdio>

#include "driver_kit.h"

// The integer `file` starts with, or no answer for no file or no number.
// Closes the file.
inline fictif::kit::Answer<int> read_setting(std::FILE* file)
{
    if (!file) return fictif::kit::no_answer;
    int c = std::fgetc(file);
    const bool negative = c == '-';
    if (negative) c = std::fgetc(file);
    long long value = 0;
    int digits = 0;
    for (; c >= '0' && c <= '9' && digits < 10; c = std::fgetc(file), ++digits) value = value * 10 + (c - '0');
    std::fclose(file);
    if (digits == 0) return fictif::kit::no_answer;
    return static_cast<int>(negative ? -value : value);
}

#endif
