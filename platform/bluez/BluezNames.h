#pragma once

// Every name of BlueZ's D-Bus API that Dotwren uses, in one place.
namespace dotwren::bluez {

inline constexpr const char* service = "org.bluez";
inline constexpr const char* rootPath = "/";
inline constexpr const char* managerPath = "/org/bluez";

inline constexpr const char* objectManager = "org.freedesktop.DBus.ObjectManager";
inline constexpr const char* properties = "org.freedesktop.DBus.Properties";
inline constexpr const char* adapter = "org.bluez.Adapter1";
inline constexpr const char* device = "org.bluez.Device1";
inline constexpr const char* gattService = "org.bluez.GattService1";
inline constexpr const char* gattCharacteristic = "org.bluez.GattCharacteristic1";
inline constexpr const char* profileManager = "org.bluez.ProfileManager1";
inline constexpr const char* profile = "org.bluez.Profile1";

// Our own client profile for the serial port, registered with the profile manager.
inline constexpr const char* serialProfilePath = "/org/orvenal/dotwren/SerialPort";
inline constexpr const char* serialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

inline constexpr const char* errorAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr const char* errorAuthenticationFailed = "org.bluez.Error.AuthenticationFailed";
inline constexpr const char* errorAuthenticationTimeout = "org.bluez.Error.AuthenticationTimeout";
inline constexpr const char* errorRejected = "org.bluez.Error.Rejected";

} // namespace dotwren::bluez
