#pragma once

#include "links/classic/ClassicDevice.h"

#include <QDBusMessage>
#include <QString>
#include <QStringList>

#include <optional>

namespace dotwren {

// A paired Device1 object. Its service query reads the device's UUIDs, which BlueZ keeps from the
// device's service directory; its serial port is opened through our client profile.
class BluezClassicDevice : public ClassicDevice, public std::enable_shared_from_this<BluezClassicDevice> {
public:
    // Statuses of a failed open; what went wrong is in the log.
    static constexpr int profileUnavailable = 1;
    static constexpr int connectFailed = 2;
    static constexpr int noSocket = 3;
    // The process was asked to stop while BlueZ connected.
    static constexpr int stopped = 4;
    // Statuses of a failed service query.
    static constexpr int queryFailed = 1;
    // BlueZ finds the serial port's channel itself: this number stands for "the channel BlueZ picks".
    static constexpr std::uint8_t anyChannel = 0;

    BluezClassicDevice(QString path, std::optional<std::string> name, std::string address);

    std::optional<std::string> name() const override { return m_name; }
    std::string addressString() const override { return m_address; }
    int startServiceQuery(std::weak_ptr<ClassicEvents> target) override;
    std::optional<std::uint8_t> serialPortChannel() override;
    Opened openChannel(std::uint8_t channelID, std::weak_ptr<ClassicEvents> delegate) override;
    void closeConnection() noexcept override;

private:
    void queryAnswered(const QDBusMessage& reply, const std::weak_ptr<ClassicEvents>& target);
    std::optional<QDBusMessage> connectProfile();

    QString m_path;
    std::optional<std::string> m_name;
    std::string m_address;
    QStringList m_uuids;
};

} // namespace dotwren
