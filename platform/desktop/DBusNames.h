#pragma once

// The bus names, object paths and interfaces of the desktop services Dotwren talks to.
namespace dotwren::dbus {

namespace notifications {
inline constexpr char service[] = "org.freedesktop.Notifications";
inline constexpr char path[] = "/org/freedesktop/Notifications";
inline constexpr char interface[] = "org.freedesktop.Notifications";
} // namespace notifications

// The accessibility bus launcher on the session bus, which knows whether a screen reader is on.
namespace accessibility {
inline constexpr char service[] = "org.a11y.Bus";
inline constexpr char path[] = "/org/a11y/bus";
inline constexpr char statusInterface[] = "org.a11y.Status";
inline constexpr char screenReaderEnabled[] = "ScreenReaderEnabled";
} // namespace accessibility

// The desktop portal's settings, where the desktop's light or dark preference is kept.
namespace portal {
inline constexpr char service[] = "org.freedesktop.portal.Desktop";
inline constexpr char path[] = "/org/freedesktop/portal/desktop";
inline constexpr char settingsInterface[] = "org.freedesktop.portal.Settings";
inline constexpr char appearance[] = "org.freedesktop.appearance";
inline constexpr char colorScheme[] = "color-scheme";
} // namespace portal

inline constexpr char propertiesInterface[] = "org.freedesktop.DBus.Properties";

} // namespace dotwren::dbus
