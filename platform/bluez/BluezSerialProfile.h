#pragma once

#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QVariantMap>

#include <map>
#include <optional>

namespace dotwren {

// Our client profile for the serial port. BlueZ opens the RFCOMM channel for ConnectProfile and
// hands the connected socket to NewConnection, which keeps it until the opener takes it.
// One per process, made and used on the Bluetooth Classic worker, where BlueZ's calls arrive.
class BluezSerialProfile : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.bluez.Profile1")

public:
    static BluezSerialProfile& shared();

    // Registers the profile with BlueZ unless it is; false when that fails (logged).
    bool ensureRegistered();
    // The socket handed over for the device, now owned by the caller.
    std::optional<int> take(const QString& devicePath);

public slots:
    void Release();
    void NewConnection(
        const QDBusObjectPath& device, const QDBusUnixFileDescriptor& socket, const QVariantMap& properties);
    void RequestDisconnection(const QDBusObjectPath& device);

private:
    BluezSerialProfile() = default;
    void closeHandedOver(const QString& devicePath);

    // The name of the bus connection the profile object is exported on.
    QString m_exportedOn;
    bool m_registered = false;
    // The unique name of the bluetoothd we registered with.
    QString m_owner;
    std::map<QString, int> m_sockets;
};

} // namespace dotwren
