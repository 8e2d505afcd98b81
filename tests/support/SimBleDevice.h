#pragma once

#include "core/base/Uuid.h"
#include "links/ble/BleError.h"
#include "links/ble/BleUuid.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren::test {

class SimulatedMunbyn;

struct SimGattCharacteristic {
    BleUuid uuid;
    std::uint8_t properties = 0;
};

struct SimGattService {
    // Absent for a service the platform reports without an identifier.
    std::optional<BleUuid> uuid;
    std::vector<SimGattCharacteristic> characteristics;
};

// How a device answers one connection attempt.
struct SimConnect {
    enum Kind { answers, staysSilent, fails };
    Kind kind = answers;
    // With fails: the platform error reported, or none at all.
    std::optional<BleError> error;

    static SimConnect answer() { return { answers, std::nullopt }; }
    static SimConnect silent() { return { staysSilent, std::nullopt }; }
    static SimConnect failing(int code, const std::string& description);
    static SimConnect failingWithoutError() { return { fails, std::nullopt }; }
};

// One Bluetooth LE device within reach of the simulated radio, and how it behaves.
struct SimBleDevice {
    Uuid id = Uuid::random();
    // The peripheral's own name, and the local name it advertises.
    std::optional<std::string> name;
    std::optional<std::string> localName;
    int rssi = -50;
    bool advertising = true;
    // The system remembers it under its identifier, or has it connected already.
    bool known = false;
    bool connectedToSystem = false;

    std::vector<SimGattService> services = munbynServices();
    // False: service discovery is never answered.
    bool servicesAnswer = true;
    // One entry per connection attempt, the last repeating; empty: every attempt is answered.
    std::vector<SimConnect> connects;

    int maxWriteWithoutResponse = 244;
    int maxWriteWithResponse = 512;
    // Once this many bytes have arrived, there is no room for writes without response and no
    // confirmation of writes with response.
    std::optional<std::size_t> stallAfterBytes;
    // Once this many bytes have arrived, the link drops.
    std::optional<std::size_t> dropAfterBytes;
    // The write with response of this number (from 1) is confirmed with an error.
    std::optional<int> writeErrorOnWrite;

    // Receives every byte written to printerInput.
    std::shared_ptr<SimulatedMunbyn> printer;
    BleUuid printerInput { "49535343-8841-43F4-A8D4-ECBE34729BB3" };

    // A MUNBYN-like printer in reach that advertises the name, its bytes going to the simulated printer.
    static SimBleDevice munbyn(const std::string& name, std::shared_ptr<SimulatedMunbyn> printer, int rssi = -55);
    // The printer's serial data service beside the standard services of such a device.
    static std::vector<SimGattService> munbynServices();
    // A device whose only writable characteristic belongs to the battery service.
    static std::vector<SimGattService> batteryOnlyServices();
};

// One write as it reached the device.
struct SimWrite {
    BleUuid characteristic;
    bool withResponse = false;
    std::vector<std::uint8_t> bytes;
};

} // namespace dotwren::test
