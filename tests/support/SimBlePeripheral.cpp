/*
 * Stands for one simulated device, named by its id, as seen through one central. It reads the
 * device's settings from the radio on each call, so a change a test makes takes effect at once.
 * Answers go through the central's post, so they run later on the queue, or never once the central
 * is gone. Each answer holds the peripheral alive until it runs and checks the delegate only then,
 * so a delegate cleared in the meantime hears nothing.
 */
#include "tests/support/SimBlePeripheral.h"

#include "links/ble/BlePeripheralDelegate.h"
#include "tests/support/SimBleCentral.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimBleService.h"

namespace dotwren::test {

SimBlePeripheral::SimBlePeripheral(SimBleCentral& central, Uuid id)
    : m_central(central)
    , m_radio(central.radio())
    , m_id(id)
{
}

std::optional<std::string> SimBlePeripheral::name() const { return m_radio->device(m_id).name; }

bool SimBlePeripheral::isLinked() const { return m_radio->isLinked(m_id, m_central); }

void SimBlePeripheral::setDelegate(BlePeripheralDelegate* delegate)
{
    m_central.requireQueue();
    m_delegate = delegate;
}

void SimBlePeripheral::discoverServices()
{
    m_central.requireQueue();
    const SimBleDevice device = m_radio->device(m_id);
    // Without a link, or for a device set not to answer, the call does nothing and the delegate
    // never hears back.
    if (!isLinked() || !device.servicesAnswer)
        return;
    // Each discovery builds new service objects, so objects handed out earlier are not the ones
    // services() returns now.
    m_services.clear();
    for (const SimGattService& layout : device.services)
        m_services.push_back(std::make_shared<SimBleService>(layout));
    m_central.post([this, self = shared_from_this()] {
        if (m_delegate)
            m_delegate->peripheralDidDiscoverServices(self, std::nullopt);
    });
}

std::vector<std::shared_ptr<BleService>> SimBlePeripheral::services() const
{
    m_central.requireQueue();
    return { m_services.begin(), m_services.end() };
}

void SimBlePeripheral::discoverCharacteristics(const std::shared_ptr<BleService>& service)
{
    m_central.requireQueue();
    const auto simulated = std::dynamic_pointer_cast<SimBleService>(service);
    // A service this simulation did not make, or a call without a link, is ignored with no answer.
    if (!simulated || !isLinked())
        return;
    simulated->discoverCharacteristics();
    m_central.post([this, self = shared_from_this(), service] {
        if (m_delegate)
            m_delegate->peripheralDidDiscoverCharacteristicsFor(self, service, std::nullopt);
    });
}

int SimBlePeripheral::maximumWriteValueLength(BleWriteType type) const
{
    m_central.requireQueue();
    const SimBleDevice device = m_radio->device(m_id);
    return type == BleWriteType::withoutResponse ? device.maxWriteWithoutResponse : device.maxWriteWithResponse;
}

bool SimBlePeripheral::canSendWriteWithoutResponse() const
{
    m_central.requireQueue();
    return m_radio->hasRoom(m_id);
}

void SimBlePeripheral::writeValue(
    const std::vector<std::uint8_t>& bytes, const std::shared_ptr<BleCharacteristic>& characteristic, BleWriteType type)
{
    m_central.requireQueue();
    const auto outcome = m_radio->write(m_id, m_central, characteristic->uuid(), type, bytes);
    const auto self = shared_from_this();
    if (outcome.confirmed)
        m_central.post([this, self, characteristic, error = outcome.error] {
            if (m_delegate)
                m_delegate->peripheralDidWriteValueFor(self, characteristic, error);
        });
    // One write can produce both: the write's answer is posted before the disconnect, and the
    // disconnect goes to the central's delegate rather than the peripheral's.
    if (outcome.linkLost)
        m_central.post([this, self] {
            m_central.delegate().centralManagerDidDisconnectPeripheral(
                self, BleError { BleError::centralDomain, 6, "The connection has timed out unexpectedly." });
        });
}

void SimBlePeripheral::setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic)
{
    m_central.requireQueue();
    // Without a link the request is dropped; no answer is posted in either case.
    if (isLinked())
        m_radio->setNotifying(m_id, characteristic->uuid(), enabled);
}

void SimBlePeripheral::flushWrites()
{
    m_central.requireQueue();
    m_central.post([this, self = shared_from_this()] {
        if (m_delegate)
            m_delegate->peripheralDidFlushWrites(self, std::nullopt);
    });
}

void SimBlePeripheral::receiveNotification(const BleUuid& uuid, const std::vector<std::uint8_t>& bytes)
{
    // Only the first characteristic with the identifier is updated. Its value is set before the
    // delegate is told, so reading it in the callback gives the new bytes. Bytes that match no
    // characteristic of the discovered services are dropped.
    for (const auto& service : m_services)
        for (const auto& characteristic : service->simulated())
            if (characteristic->uuid() == uuid) {
                characteristic->setValue(bytes);
                if (m_delegate)
                    m_delegate->peripheralDidUpdateValueFor(shared_from_this(), characteristic, std::nullopt);
                return;
            }
}

} // namespace dotwren::test
