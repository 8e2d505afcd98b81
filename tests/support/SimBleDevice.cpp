/*
 * Factories for simulated devices and their service layouts. Property bits are combined with |,
 * and any field a factory does not set keeps its SimBleDevice default.
 */
#include "tests/support/SimBleDevice.h"

namespace dotwren::test {

SimConnect SimConnect::failing(int code, const std::string& description)
{
    // Reported in the central domain with the given code and text.
    return SimConnect { fails, BleError { BleError::centralDomain, code, description } };
}

SimBleDevice SimBleDevice::munbyn(const std::string& name, std::shared_ptr<SimulatedMunbyn> printer, int rssi)
{
    SimBleDevice device;
    // The peripheral's own name and the advertised local name are both the given name.
    device.name = name;
    device.localName = name;
    device.rssi = rssi;
    device.printer = std::move(printer);
    return device;
}

std::vector<SimGattService> SimBleDevice::munbynServices()
{
    // The last service carries the characteristic that printerInput names by default, which is the
    // one whose writes go to the printer.
    return {
        { BleUuid("1800"), { { BleUuid("2A00"), 0x02 | 0x08 }, { BleUuid("2A01"), 0x02 } } },
        { BleUuid("1801"), { { BleUuid("2A05"), 0x20 } } },
        { BleUuid("180A"), { { BleUuid("2A29"), 0x02 }, { BleUuid("2A24"), 0x02 } } },
        { BleUuid("180F"), { { BleUuid("2A19"), 0x02 | 0x10 } } },
        { BleUuid("49535343-FE7D-4AE5-8FA9-9FAFD205E455"),
            { { BleUuid("49535343-1E4D-4BD9-BA61-23C647249616"), 0x10 },
                { BleUuid("49535343-8841-43F4-A8D4-ECBE34729BB3"), 0x04 | 0x08 } } },
    };
}

std::vector<SimGattService> SimBleDevice::batteryOnlyServices()
{
    return {
        { BleUuid("1800"), { { BleUuid("2A00"), 0x02 } } },
        { BleUuid("180F"), { { BleUuid("2A19"), 0x02 | 0x08 | 0x10 } } },
    };
}

} // namespace dotwren::test
