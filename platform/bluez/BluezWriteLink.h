#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

namespace dotwren {

class BluezCentral;

// How writes without response reach the printer: through the socket that AcquireWrite hands over,
// one write command per send, or, where BlueZ offers no socket, through WriteValue "command" calls,
// one at a time. The first write asks for the socket and is sent once the answer is in.
class BluezWriteLink : public std::enable_shared_from_this<BluezWriteLink> {
public:
    explicit BluezWriteLink(BluezCentral& central);
    ~BluezWriteLink();
    BluezWriteLink(const BluezWriteLink&) = delete;
    BluezWriteLink& operator=(const BluezWriteLink&) = delete;

    bool hasRoom() const;
    void write(const QString& characteristicPath, const QByteArray& bytes);
    // The link's MTU as AcquireWrite reported it.
    std::optional<int> mtu() const { return m_mtu; }
    // Lets the socket go; a later write asks for a new one.
    void release();

private:
    enum class Mode { none, acquiring, socket, commands, broken };

    void acquire(const QString& characteristicPath);
    void acquired(const QString& characteristicPath, int fd, int mtu);
    void sendOnSocket(const QByteArray& bytes);
    void sendCommand(const QString& characteristicPath);

    // The central, while its context lives.
    BluezCentral* m_central;
    QPointer<QObject> m_centralAlive;
    BluezCentral* central() const { return m_centralAlive ? m_central : nullptr; }
    Mode m_mode = Mode::none;
    int m_socket = -1;
    std::optional<int> m_mtu;
    bool m_commandInFlight = false;
    // Writes waiting for the socket or for the command before them.
    std::deque<QByteArray> m_pending;
    // Replies to calls made before a release belong to a link that is gone.
    int m_generation = 0;
};

} // namespace dotwren
