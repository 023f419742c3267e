// The keys the device file declares for the kit's settings code: none for a
// device without settings.
#include "declared_settings.h"

#include "driver_kit.h"
#include FICTIF_DEVICE_HEADER

namespace fictif::kit {
namespace {

template <class D>
std::span<const SettingKey> declared_by()
{
    if constexpr (requires { D::setting_keys; }) return D::setting_keys;
    else return {};
}

}  // namespace

std::span<const SettingKey> declared_setting_keys() { return declared_by<Device>(); }

}  // namespace fictif::kit
