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
// write that went through has not left yet, and room in the socket says nothing of the link. What
// has left is learnt by reading a characteristic, an ATT request that bluetoothd sends only after
// every write command queued before it: such a receipt is asked for every few kilobytes, and no
// more than a window of bytes goes out beyond the last one, so that bluetoothd never holds more than
// a few seconds of the slowest link. A flush waits until bluetoothd has taken everything, then asks
// for the last receipt.
class BluezWriteLink : public std::enable_shared_from_this<BluezWriteLink> {
public:
    using Failed = std::function<void(const BleError&)>;
    using Flushed = std::function<void(const std::optional<BleError>&)>;
    // The characteristic to read for a receipt, if the device has one.
    using Barrier = std::function<std::optional<QString>()>;

    // A write that fails is reported to failed, and the link takes no more writes.
    BluezWriteLink(BluezCentral& central, Failed failed, Barrier barrier);
    ~BluezWriteLink();
    BluezWriteLink(const BluezWriteLink&) = delete;
    BluezWriteLink& operator=(const BluezWriteLink&) = delete;

    // Asks for the characteristic's write socket unless the link has one; ready runs once answered.
    void prepare(const QString& characteristicPath, std::function<void()> ready);
    bool hasRoom() const;
    void write(const QString& characteristicPath, const QByteArray& bytes);
    // Answers flushed once every write made so far has left, by a receipt; without a characteristic
    // to read, as soon as bluetoothd has taken them.
    void flush(Flushed flushed);
    // Bytes written that are not known to have left: a flush is getting on while they shrink.
    std::size_t unconfirmed() const;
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
    // The bytes bluetoothd has taken so far, and whether that is every write made.
    std::size_t takenBytes() const;
    bool taken() const;
    void checkFlush();
    const std::optional<QString>& barrier() const;
    bool windowOpen() const;
    void askReceipt();
    // Reads the barrier; answered tells whether everything taken before it has left.
    void readBarrier(std::function<void(const std::optional<BleError>&)> answered);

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
    // The flush waiting for bluetoothd to take every write.
    Flushed m_flushed;
    Barrier m_barrierOf;
    // The barrier, looked up once per link.
    mutable std::optional<std::optional<QString>> m_barrier;
    // Bytes handed to bluetoothd, known to have left, and up to which a receipt was asked for.
    std::size_t m_handed = 0;
    std::size_t m_confirmed = 0;
    std::size_t m_asked = 0;
    bool m_receiptInFlight = false;
    // Lives with the central's context, on its thread.
    QPointer<QTimer> m_flushCheck;
    QPointer<QTimer> m_receiptCheck;
    // Replies to calls made before a release belong to a link that is gone.
    int m_generation = 0;
};

} // namespace dotwren
