#pragma once

#include "links/ble/BleError.h"
#include "links/ble/BlePeripheral.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <mutex>

namespace dotwren {

class BluezCentral;
class BluezGattCharacteristic;
class BluezGattService;
class BluezWriteLink;

// A Device1 object as a Bluetooth LE peripheral; its services and characteristics are the GATT
// objects below it. Used on its central's queue, except identifier() and name().
class BluezPeripheral : public BlePeripheral, public std::enable_shared_from_this<BluezPeripheral> {
public:
    BluezPeripheral(BluezCentral& central, QString path, Uuid identifier);
    ~BluezPeripheral() override;

    Uuid identifier() const override { return m_identifier; }
    std::optional<std::string> name() const override;
    void setDelegate(BlePeripheralDelegate* delegate) override { m_delegate = delegate; }
    void discoverServices() override;
    std::vector<std::shared_ptr<BleService>> services() const override;
    void discoverCharacteristics(const std::shared_ptr<BleService>& service) override;
    int maximumWriteValueLength(BleWriteType type) const override;
    bool canSendWriteWithoutResponse() const override;
    void writeValue(const std::vector<std::uint8_t>& bytes, const std::shared_ptr<BleCharacteristic>& characteristic,
        BleWriteType type) override;
    void setNotifyValue(bool enabled, const std::shared_ptr<BleCharacteristic>& characteristic) override;
    void flushWrites() override;
    std::size_t unconfirmedWriteBytes() const override;

    // What the central keeps up to date.
    const QString& path() const { return m_path; }
    void setName(std::optional<std::string> name);
    // Connection attempts: replies to an abandoned one are ignored.
    int beginAttempt() { return ++m_attempt; }
    void abandonAttempt() { ++m_attempt; }
    bool isAttempt(int attempt) const { return attempt == m_attempt; }
    bool linkUp() const { return m_linkUp; }
    void setLinkUp(bool up) { m_linkUp = up; }
    void servicesResolved();
    void valueChanged(const QString& characteristicPath, const QByteArray& value);
    void releaseWriteLink();

private:
    void reportServices();
    void reportCharacteristics(const std::shared_ptr<BluezGattService>& service);
    void writeFailed(const BleError& error);
    // A characteristic to read as a barrier behind the writes: one of the written characteristic's
    // service, else any of the device.
    std::optional<QString> barrier() const;
    std::shared_ptr<BluezGattCharacteristic> characteristicAt(const QString& path) const;
    int mtu() const;

    // The central, while its context lives.
    BluezCentral* m_central;
    QPointer<QObject> m_centralAlive;
    BluezCentral* central() const { return m_centralAlive ? m_central : nullptr; }
    const QString m_path;
    const Uuid m_identifier;
    mutable std::mutex m_nameLock;
    std::optional<std::string> m_name;
    BlePeripheralDelegate* m_delegate = nullptr;
    int m_attempt = 0;
    bool m_linkUp = false;
    bool m_awaitingServices = false;
    std::vector<std::shared_ptr<BluezGattService>> m_services;
    std::vector<std::shared_ptr<BluezGattCharacteristic>> m_notifying;
    std::shared_ptr<BluezWriteLink> m_writeLink;
};

} // namespace dotwren
