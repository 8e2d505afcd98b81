#pragma once

#include "links/classic/ClassicDevice.h"

#include <memory>
#include <vector>

namespace dotwren {

// What the Bluetooth Classic transport needs from the system's Bluetooth stack. Every call is made
// on the transport's worker thread, and every callback comes back on that thread's event loop.
// The program installs the platform's host at start-up; tests install a simulated one.
class ClassicHost {
public:
    enum class Power { noController, off, on };

    virtual ~ClassicHost() = default;

    // The system does not let this program use Bluetooth.
    virtual bool isDenied() = 0;
    virtual Power controllerPower() = 0;
    // Whether the system's Bluetooth service is there to ask; a machine without a controller has it.
    virtual bool serviceRunning() { return true; }
    // Devices paired in the system's settings, in the system's order.
    virtual std::vector<std::shared_ptr<ClassicDevice>> pairedDevices() = 0;

    // The process-wide host; absent until one is installed, which reads as no Bluetooth controller.
    static std::shared_ptr<ClassicHost> shared();
    static void install(std::shared_ptr<ClassicHost> host);
};

} // namespace dotwren
