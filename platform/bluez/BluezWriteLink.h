#pragma once

#include "links/ble/BleError.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace dotwren {

class BluezCentral;

// How writes without response reach the printer: through the socket that AcquireWrite hands over,
// one write command per send, or, where BlueZ offers no socket, through WriteValue "command" calls,
// one at a time. The socket is asked for while the link opens, so that its MTU is known before the
// first write. bluetoothd reads the socket at once and queues what it reads without limit, so a
// write that went through has not left yet: a flush waits until bluetoothd has taken everything,
// then reads a characteristic, an ATT request that bluetoothd sends only after every write command
// queued before it.
class BluezWriteLink : public std::enable_shared_from_this<BluezWriteLink> {
public:
    using Failed = std::function<void(const BleError&)>;
    using Flushed = std::function<void(const std::optional<BleError>&)>;

    // A write that fails is reported to failed, and the link takes no more writes.
    BluezWriteLink(BluezCentral& central, Failed failed);
    ~BluezWriteLink();
    BluezWriteLink(const BluezWriteLink&) = delete;
    BluezWriteLink& operator=(const BluezWriteLink&) = delete;

    // Asks for the characteristic's write socket unless the link has one; ready runs once answered.
    void prepare(const QString& characteristicPath, std::function<void()> ready);
    bool hasRoom() const;
    void write(const QString& characteristicPath, const QByteArray& bytes);
    // Answers flushed once every write made so far has left, reading the barrier characteristic;
    // without one, as soon as bluetoothd has taken them.
    void flush(const std::optional<QString>& barrierPath, Flushed flushed);
    // The link's MTU as AcquireWrite reported it.
    std::optional<int> mtu() const { return m_mtu; }
    // The characteristic written to, once a write or a preparation named one.
    const QString& characteristicPath() const { return m_path; }
    // Lets the socket go; a later write asks for a new one.
    void release();

private:
    enum class Mode { none, acquiring, socket, commands, broken };

    void acquire(const QString& characteristicPath, std::function<void()> ready);
    void acquired(int fd, int mtu);
    void sendPending();
    void sendOnSocket(const QByteArray& bytes);
    void sendCommand();
    void fail(const std::string& description);
    // bluetoothd has taken every write made so far.
    bool taken() const;
    void checkFlush();

    // The central, while its context lives.
    BluezCentral* m_central;
    QPointer<QObject> m_centralAlive;
    BluezCentral* central() const { return m_centralAlive ? m_central : nullptr; }
    Failed m_failed;
    Mode m_mode = Mode::none;
    QString m_path;
    int m_socket = -1;
    std::optional<int> m_mtu;
    bool m_commandInFlight = false;
    std::optional<BleError> m_error;
    // Writes waiting for the socket or for the command before them.
    std::deque<QByteArray> m_pending;
    // The flush waiting for bluetoothd to take every write, and its barrier.
    Flushed m_flushed;
    std::optional<QString> m_barrier;
    // Lives with the central's context, on its thread.
    QPointer<QTimer> m_flushCheck;
    // Replies to calls made before a release belong to a link that is gone.
    int m_generation = 0;
};

} // namespace dotwren
