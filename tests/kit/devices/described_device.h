// A device that describes its channels when it loads, as a script or a
// configuration file would: UTF-8 texts, and as many relays as analog
// output 0 was last set to, described again at each write. Analog input n
// reads n (ea) and n / 2 (ead); the relays remember their state.
#ifndef FICTIF_TESTS_DESCRIBED_DEVICE_H
#define FICTIF_TESTS_DESCRIBED_DEVICE_H

#include <array>
#include <atomic>
#include <string>

#include "driver_kit.h"
#include "lock.h"
#include "runtime_channels.h"

struct Device {
    static constexpr char file_name[] = "described";
    static constexpr int kMostRelays = 300;  // more than a kind may have

    static inline fictif::kit::ChannelRegistry registry;
    static constinit inline fictif::kit::Lock describe_lock;
    static inline std::atomic<int> relay_count{-1};  // -1: not described yet
    static inline std::array<std::atomic<int>, kMostRelays> relays{};

    // The description, with `relays` relays. UTF-8, as an editor saves it:
    // "Ω" has no Windows-1252 byte, "—" and "°" have.
    static void describe(int relay_total)
    {
        fictif::kit::ChannelDescription d;
        d.title = "Appareil décrit au chargement — Ω";
        d.detail = "Ses voies viennent de son code, pas de tables";
        d.of(fictif::kit::Kind::analog_input) = {"entrée 0", "température °C", "résistance Ω"};
        d.of(fictif::kit::Kind::analog_output) = {"nombre de relais"};
        for (int k = 0; k < relay_total; ++k) d.of(fictif::kit::Kind::relay).push_back("relais " + std::to_string(k));
        registry.publish(d);
        relay_count = relay_total;
    }

    static const fictif::kit::Channels& channels()
    {
        if (relay_count.load() < 0) {
            const fictif::kit::LockGuard hold(describe_lock);
            if (relay_count.load() < 0) describe(2);
        }
        return registry.current();
    }

    static int ea(int channel) { return channel; }
    static double ead(int channel) { return channel / 2.0; }

    static int sa(int, int value)
    {
        const int total = value < 0 ? 0 : value > kMostRelays ? kMostRelays : value;
        const fictif::kit::LockGuard hold(describe_lock);
        describe(total);
        return total;
    }
    static double sad(int channel, double value)
    {
        return sa(channel, !(value > 0.0) ? 0 : value < kMostRelays ? static_cast<int>(value) : kMostRelays);
    }
    static int rsa(int) { return relay_count.load(); }
    static double rsad(int) { return relay_count.load(); }

    static int sb(int channel, int value)
    {
        relays[static_cast<unsigned>(channel)] = value != 0;
        return value;
    }
    static int rsb(int channel) { return relays[static_cast<unsigned>(channel)]; }
};

#endif
