// The wording of slow calls, and the numbers it is made of.
#include "check/slow_calls.h"

#include <algorithm>
#include <cstdio>

namespace fictif::probe {

std::string count_text(long long n)
{
    const std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string ordinal_text(long long n)
{
    const long long tens = n % 100, units = n % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th" : units == 1 ? "st" : units == 2 ? "nd" : units == 3 ? "rd" : "th";
    std::string text = count_text(n);
    text += suffix;
    return text;
}

std::string milliseconds_text(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, ms < 1 ? "%.3f ms" : ms < 10 ? "%.2f ms" : "%.0f ms", ms);
    return text;
}

std::string slow_calls_text(int slow, int timed, double limit_ms, const std::vector<SlowCall>& recorded)
{
    std::string text = count_text(slow);
    text += " of ";
    text += count_text(timed);
    text += timed == 1 ? " call over " : " calls over ";
    text += milliseconds_text(limit_ms);
    if (recorded.empty()) return text;
    if (recorded.size() == 1) return text;
    if (recorded.size() >= 3 && static_cast<int>(recorded.size()) == slow) {
        const std::size_t interval = recorded[1].index - recorded[0].index;
        bool fixed = interval > 1;
        for (std::size_t i = 1; fixed && i < recorded.size(); ++i) fixed = recorded[i].index - recorded[i - 1].index == interval;
        if (fixed) text += ", every " + ordinal_text(static_cast<long long>(interval));
    }
    std::vector<double> ms;
    for (const auto& s : recorded) ms.push_back(s.ms);
    std::sort(ms.begin(), ms.end());
    const double middle = ms[ms.size() / 2];
    if (ms.front() >= middle * 0.8 && ms.back() <= middle * 1.25) return text + ", about " + milliseconds_text(middle) + " each";
    return text + ", from " + milliseconds_text(ms.front()) + " to " + milliseconds_text(ms.back());
}

}  // namespace fictif::probe
