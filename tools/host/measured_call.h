// A call made by hand-written machine code, so that a mismatched calling
// convention shows instead of being hidden by compiler-generated code.
#ifndef FICTIF_HOST_MEASURED_CALL_H
#define FICTIF_HOST_MEASURED_CALL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "interface_catalogue.h"

namespace fictif::host {

struct MeasuredCall {
    std::uint32_t esp_before;  // stack pointer at the call, arguments pushed
    std::uint32_t esp_after;   // stack pointer on return
    std::uint32_t eax, edx;
    std::uint32_t ebx, esi, edi, ebp;  // after the call; sentinels before it
    std::uint8_t fpu_env[28];          // fnstenv image right after the call
    std::uint32_t eflags;
    double st0;  // popped from the x87 stack when asked to

    static constexpr std::uint32_t kEbx = 0xB1B1B1B1, kEsi = 0x5E5E5E5E, kEdi = 0xD1D1D1D1, kEbp = 0xEBEBEBEB;

    std::uint32_t bytes_removed() const { return esp_after - esp_before; }
    std::uint16_t fpu_status() const { return static_cast<std::uint16_t>(fpu_env[4] | fpu_env[5] << 8); }
    std::uint16_t fpu_tags() const { return static_cast<std::uint16_t>(fpu_env[8] | fpu_env[9] << 8); }
    // Registers of the x87 stack in use, and whether ST(0) is one of them.
    int fpu_depth() const
    {
        int used = 0;
        for (int reg = 0; reg < 8; ++reg) used += ((fpu_tags() >> (2 * reg)) & 3) != 3;
        return used;
    }
    bool st0_in_use() const
    {
        const int top = (fpu_status() >> 11) & 7;
        return ((fpu_tags() >> (2 * top)) & 3) != 3;
    }
};

static_assert(offsetof(MeasuredCall, esp_after) == 4);
static_assert(offsetof(MeasuredCall, ebp) == 28);
static_assert(offsetof(MeasuredCall, fpu_env) == 32);
static_assert(offsetof(MeasuredCall, eflags) == 60);
static_assert(offsetof(MeasuredCall, st0) == 64);

extern "C" void fictif_measured_call(const void* fn, const std::uint32_t* words, std::uint32_t word_count,
                                     std::uint32_t pop_st0, MeasuredCall* out, std::uint32_t misalign = 0);

// Argument words for a call of `f` with `channel` (0 or -1) and value 1
// (texts "0" or "-1", and "1"), as fictif_measured_call pushes them.
std::vector<std::uint32_t> sample_argument_words(const catalogue::Function& f, int channel = 0);

// The argument bytes a call of `f` must leave removed: all of them for a
// stdcall function, none for a cdecl one.
std::uint32_t bytes_removed_by(const catalogue::Function& f);

// How a call of `entry` as `f`, with the sample arguments for `channel`,
// breaks its calling convention ("removes 0 argument bytes, not 4
// (stdcall)"), or "" when it keeps it.
std::string convention_fault(const void* entry, const catalogue::Function& f, int channel);

}  // namespace fictif::host

#endif
