// The tap's settings file, NAME.ini beside it: which driver it wraps, and
// whether it writes the trace (on unless the file says otherwise).
#include <array>

#include "declared_settings.h"

namespace fictif::kit {
namespace {

constexpr std::array<SettingKey, 2> kTapKeys{{
    {"tap", "driver", SettingType::text, ""},
    {"tap", "trace", SettingType::flag, "on"},
}};

}  // namespace

std::span<const SettingKey> declared_setting_keys() { return kTapKeys; }

}  // namespace fictif::kit
