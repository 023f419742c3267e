// A device that shows its settings: each input reads one value of its
// <driver>.ini, so that a test can see what the kit read and what it
// defaulted; a bad line shows in its detail.
#ifndef FICTIF_TESTS_SETTINGS_DEVICE_H
#define FICTIF_TESTS_SETTINGS_DEVICE_H

#include <array>
#include <string_view>

#include "driver_kit.h"

struct Device {
    static constexpr char file_name[] = "settings";
    static constexpr char title[] = "Appareil r\xE9gl\xE9";
    static constexpr char detail[] = "Il lit settings.ini";

    static constexpr auto setting_keys = fictif::kit::keys(
        fictif::kit::link_keys("link"),
        std::array{
            fictif::kit::SettingKey{"scale", "gain", fictif::kit::SettingType::number, "1.5"},
            fictif::kit::SettingKey{"scale", "invert", fictif::kit::SettingType::flag, "off"},
            fictif::kit::SettingKey{"channel.*", "offset", fictif::kit::SettingType::integer, "0"},
        });

    // ea 0: the port; ea 1: the timeout; ea 2: offset of [channel.2]
    static constexpr auto analog_input_names = fictif::kit::names("port", "timeout_ms", "offset 2");
    static constexpr auto analog_output_names = fictif::kit::names();
    // eb 0: invert; eb 1: 1 if [channel.2] gives its offset, else no answer
    static constexpr auto binary_input_names = fictif::kit::names("invert", "offset 2 given");
    static constexpr auto relay_names = fictif::kit::names();

    static int ea(int channel)
    {
        const fictif::kit::Settings& settings = fictif::kit::settings();
        switch (channel) {
        case 0: return static_cast<int>(settings.integer("link", "port"));
        case 1: return static_cast<int>(settings.integer("link", "timeout_ms"));
        default: return static_cast<int>(settings.integer("channel.2", "offset"));
        }
    }
    // ead 0: the gain; others as ea
    static double ead(int channel)
    {
        if (channel == 0) return fictif::kit::settings().number("scale", "gain");
        return ea(channel);
    }
    static fictif::kit::Answer<int> eb(int channel)
    {
        if (channel == 0) return fictif::kit::settings().flag("scale", "invert");
        if (!fictif::kit::settings().has("channel.2", "offset")) return fictif::kit::no_answer;
        return 1;
    }
};

#endif
