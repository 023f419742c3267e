// The Appareil fictif: a data-acquisition device that does not exist. Its
// inputs read fixed functions of the channel number, its outputs remember
// what was written to them, and every channel has a name.
#ifndef FICTIF_DEVICES_FICTIF_DEVICE_H
#define FICTIF_DEVICES_FICTIF_DEVICE_H

#include <atomic>
#include <cstdint>

#include "driver_kit.h"
#include "volts_product.h"

struct Device {
    static constexpr char file_name[] = "fictif";
    // Windows-1252 bytes are written as escapes so the source encoding cannot
    // change them: \xE9 is "é", \xB0 is "°".
    static constexpr char title[] = "Appareil fictif";
    static constexpr char detail[] = "Appareil fictif, DLL faite en Korvex par Tarvonelle, le 2 mars 2012";

    static constexpr auto analog_input_names = fictif::kit::names(  //
        "entr\xE9" "e fictive 0", "EA fictive 1 (volts)", "temp\xE9" "rature fictive \xB0" "C");
    static constexpr auto analog_input_double_names = fictif::kit::names(  //
        "entr\xE9" "e analogique fictive 0", "EA fictive 1 (volts)", "temp\xE9" "rature fictive\xB0" "C");
    static constexpr auto analog_output_names = fictif::kit::names("sortie analogique fictive");
    static constexpr auto analog_output_double_names = fictif::kit::names("SA 0 fictive (volts)");
    static constexpr auto binary_input_names = fictif::kit::names("EB fictive 0", "EB fictive 1");
    static constexpr auto relay_names = fictif::kit::names("Relais fictif 0", "Relais fictif 1", "Relais fictif 2", "Relais fictif 3");

    // Its arithmetic is exact integer work (volts_product.h): it raises
    // nothing and follows no rounding of the host's, so it needs no
    // floating-point guard around it.
    static constexpr bool needs_floating_point_guard = false;
    // Its answers are its own, NaN included: what it stores it gives back
    // bit for bit, and the kit checks nothing between it and the host.
    static constexpr bool checks_answers = false;

    // Analog inputs: only channels above the last are refused; a negative
    // channel reads its (negative) product like any other.
    static constexpr int kAnalogInputCount = static_cast<int>(analog_input_names.count());
    static bool serves_ea(int channel) { return channel < kAnalogInputCount; }
    static bool serves_ead(int channel) { return channel < kAnalogInputCount; }

    static constexpr int kCountsPerChannel = 3;
    static constexpr double kVoltsPerChannel = 3.33;  // V

    static int ea(int channel)
    {
        // 32-bit two's-complement product: wraps instead of overflowing.
        const auto product = static_cast<std::uint32_t>(channel) * kCountsPerChannel;
        return static_cast<std::int32_t>(product);
    }

    // The reading is the product rounded once to nearest, whatever rounding
    // the host chose, and with no flag of the host's raised.
    static double ead(int channel) { return fictif_device::rounded_product(kVoltsPerChannel, channel); }

    static int eb(int channel) { return channel; }  // input 0 reads 0, input 1 reads 1

    // Output memory: process-wide, zero from load, and unlocked: each memory
    // is an atomic with relaxed order, which on x86 is the plain load or
    // store (no lock, no fence), so that hosts calling from several threads
    // at once read one of the values written and never a torn one. The int
    // and double writes of the analog output keep separate memories.
    static inline std::atomic<std::int32_t> memosa;
    static inline std::atomic<double> memosad;
    static inline std::atomic<std::uint8_t> memosb[relay_names.count()];  // 1 = relay on
    static_assert(std::atomic<std::int32_t>::is_always_lock_free && std::atomic<double>::is_always_lock_free &&
                      std::atomic<std::uint8_t>::is_always_lock_free,
                  "the output memories must be plain loads and stores on every target");
    static constexpr auto kRelaxed = std::memory_order_relaxed;

    static int sa(int, int value)
    {
        memosa.store(value, kRelaxed);
        return value;
    }
    static double sad(int, double value)
    {
        memosad.store(value, kRelaxed);
        return value;
    }
    static int rsa(int) { return memosa.load(kRelaxed); }
    static double rsad(int) { return memosad.load(kRelaxed); }
    static int sb(int channel, int value)
    {
        memosb[channel].store(value != 0 ? 1 : 0, kRelaxed);
        return value;
    }
    static int rsb(int channel) { return memosb[channel].load(kRelaxed); }
};

#endif
