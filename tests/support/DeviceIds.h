#pragma once

#include "core/settings/PrinterProfile.h"

#include <string>

namespace dotwren::test {

// The id a Bluetooth address is known by, as the Classic transport derives it.
inline Uuid idOf(const std::string& address) { return *PrinterProfile::classicID(address); }

} // namespace dotwren::test
