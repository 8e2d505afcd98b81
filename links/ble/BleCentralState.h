#pragma once

namespace dotwren {

// What the Bluetooth LE central reports about the adapter; unknown until its first report.
enum class BleCentralState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

} // namespace dotwren
