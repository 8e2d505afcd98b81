#pragma once

namespace dotwren {

// Whether this program may use Bluetooth LE at all.
enum class BleAuthorization { notDetermined, restricted, denied, allowedAlways };

} // namespace dotwren
