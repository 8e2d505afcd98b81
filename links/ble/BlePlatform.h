#pragma once

#include "links/ble/BleAuthorization.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

class BleCentral;
class BleCentralDelegate;
class SerialQueue;

// The process's Bluetooth LE implementation, installed once at start.
class BlePlatform {
public:
    virtual ~BlePlatform() = default;

    // May be read on any thread.
    virtual BleAuthorization authorization() const = 0;
    // The names of the devices paired in the system's Bluetooth settings, in the system's order;
    // absent for a device without a name. Read on the caller's thread.
    virtual std::vector<std::optional<std::string>> pairedDeviceNames() const = 0;
    // Whether the system's Bluetooth service is there to ask; a machine without an adapter has it. May be
    // read on any thread.
    virtual bool serviceRunning() const { return true; }
    // Called on the queue; the central reports to the delegate on that queue.
    virtual std::unique_ptr<BleCentral> makeCentral(BleCentralDelegate& delegate, SerialQueue& queue) = 0;
};

// The installed implementation; throws std::logic_error when none is installed.
std::shared_ptr<BlePlatform> blePlatform();
void installBlePlatform(std::shared_ptr<BlePlatform> platform);

} // namespace dotwren
