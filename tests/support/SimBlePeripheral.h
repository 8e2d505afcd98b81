#pragma once

#include "links/ble/BlePeripheral.h"
#include "links/ble/BleUuid.h"

#include <memory>

namespace dotwren::test {

class SimBleCentral;
class SimBleRadio;
class SimBleService;

// A device of the simulated radio as one central sees it.
class SimBlePeripheral : public BlePeripheral, public std::enable_shared_from_this<SimBlePeripheral> {
public:
    SimBlePeripheral(SimBleCentral& central, Uuid id);

    Uuid identifier() const override { return m_id; }
    std::optional<std::string> name() const override;
    void setDelegate(BlePeripheralDelegate* delegate) override;
    void discoverServices() override;
    std::vector<std::shared_ptr<BleService>> services() const override;
    void discoverCharacteristics(const std::shared_ptr<BleService>& service) override;
    int maximumWriteValueLength(BleWriteType type) const override;
    bool canSendWriteWithoutResponse() const override;
    void writeValue(const std::vector<std::uint8_t>& bytes, const std::shared_ptr<BleCharacteristic>& characteristic,
        BleWriteType type) override;
    void setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) override;
    // The simulated radio holds no queue: what was written has left.
    void flushWrites() override;
    std::size_t unconfirmedWriteBytes() const override { return 0; }

    // On the queue: the printer sent bytes on the characteristic.
    void receiveNotification(const BleUuid& characteristic, const std::vector<std::uint8_t>& bytes);

private:
    bool isLinked() const;

    SimBleCentral& m_central;
    const std::shared_ptr<SimBleRadio> m_radio;
    const Uuid m_id;
    BlePeripheralDelegate* m_delegate = nullptr;
    std::vector<std::shared_ptr<SimBleService>> m_services;
};

} // namespace dotwren::test
