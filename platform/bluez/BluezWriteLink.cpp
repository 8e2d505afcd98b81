/*
 * Moves the link through its modes: none until a write or prepare names a characteristic,
 * acquiring while AcquireWrite is out, then socket or commands, and broken after a failed write
 * until release. Writes that arrive before the mode settles wait in m_pending and go out in order
 * from sendPending, and in commands mode each WriteValue reply starts the next. m_handed, m_asked
 * and m_confirmed count bytes since the last release, and both askReceipt and checkFlush move
 * m_confirmed forward through readBarrier. Each D-Bus reply carries the generation it was made
 * under, so a release, which bumps it, silences answers meant for the old socket.
 */
#include "platform/bluez/BluezWriteLink.h"

#include "core/base/Log.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezCentral.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"

#include <QDBusUnixFileDescriptor>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren {

namespace {

// How long a write may wait for room it was told is there before the link counts as broken.
constexpr int roomWaitMs = 1000;
// How often a flush looks whether bluetoothd has taken every write, in milliseconds.
constexpr int flushCheckMs = 2;
// A receipt is asked for every so many bytes, and no more than the window goes out beyond the last
// one: at 2,000 bytes a second, the slowest link, that much leaves in six seconds.
constexpr std::size_t receiptBytes = 4096;
// With these two values writing stops once three receipts' worth is unconfirmed: at m_handed 16384
// and m_confirmed 4096 the gap is 12288, which is not below the window, so hasRoom answers false.
constexpr std::size_t windowBytes = 12288;

} // namespace

// m_centralAlive watches the central's context, so central() turns null once that context is
// destroyed, and the methods that call the central check it first.
BluezWriteLink::BluezWriteLink(BluezCentral& central, Failed failed, Barrier barrier)
    : m_central(&central)
    , m_centralAlive(central.context())
    , m_failed(std::move(failed))
    , m_barrierOf(std::move(barrier))
{
}

BluezWriteLink::~BluezWriteLink() { release(); }

bool BluezWriteLink::hasRoom() const
{
    // In none, room is reported because the first write only queues and starts acquiring;
    // acquiring and broken report none.
    switch (m_mode) {
    case Mode::none:
        return true;
    case Mode::commands:
        return !m_commandInFlight && windowOpen();
    case Mode::socket: {
        // A socket BlueZ has hung up has no room: the link is going down.
        pollfd socket { m_socket, POLLOUT, 0 };
        // A zero timeout makes poll only look; revents must be exactly POLLOUT, so POLLERR or
        // POLLHUP beside it counts as no room.
        return windowOpen() && ::poll(&socket, 1, 0) == 1 && socket.revents == POLLOUT;
    }
    case Mode::acquiring:
    case Mode::broken:
        break;
    }
    return false;
}

void BluezWriteLink::prepare(const QString& characteristicPath, std::function<void()> ready)
{
    // Any mode but none, acquiring included, answers ready at once without waiting for an
    // AcquireWrite already out.
    if (m_mode != Mode::none) {
        ready();
        return;
    }
    acquire(characteristicPath, std::move(ready));
}

void BluezWriteLink::write(const QString& characteristicPath, const QByteArray& bytes)
{
    // A socket belongs to one characteristic.
    if (m_mode != Mode::none && m_mode != Mode::broken && characteristicPath != m_path)
        release();
    // A broken link is not released on a path change, so it keeps dropping writes, already
    // reported through fail, until release is called.
    switch (m_mode) {
    case Mode::none:
        m_pending.push_back(bytes);
        // Nothing waits on this acquire: the queued bytes go out from sendPending once
        // AcquireWrite answers.
        acquire(characteristicPath, [] {});
        return;
    case Mode::acquiring:
        m_pending.push_back(bytes);
        return;
    case Mode::socket:
        sendOnSocket(bytes);
        return;
    case Mode::commands:
        m_pending.push_back(bytes);
        if (!m_commandInFlight)
            sendCommand();
        return;
    case Mode::broken:
        return;
    }
}

void BluezWriteLink::acquire(const QString& characteristicPath, std::function<void()> ready)
{
    if (!central())
        return;
    // Mode and path are set before the call, so writes made while it is out queue instead of
    // starting a second acquire.
    m_mode = Mode::acquiring;
    m_path = characteristicPath;
    const QDBusMessage call
        = bluezMessage(characteristicPath, bluez::gattCharacteristic, "AcquireWrite", { QVariantMap() });
    central()->call(call,
        [weak = weak_from_this(), generation = m_generation, ready = std::move(ready)](const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self || self->m_generation != generation)
                return;
            const QList<QVariant> arguments = reply.arguments();
            // An error, or a reply lacking either the descriptor or the MTU, falls back to
            // WriteValue commands rather than breaking the link.
            if (reply.type() == QDBusMessage::ErrorMessage || arguments.size() < 2) {
                say("Bluetooth: no write socket (" + describe(QDBusError(reply)) + "), writing with commands");
                self->m_mode = Mode::commands;
            } else {
                // The duplicate is a descriptor this link owns and closes itself, apart from the
                // one the reply holds; a failed duplicate gives -1, handled in acquired.
                const int fd
                    = ::fcntl(arguments[0].value<QDBusUnixFileDescriptor>().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                self->acquired(fd, arguments[1].toInt());
            }
            // ready runs with mode and MTU already set, before the queued writes go out.
            ready();
            self->sendPending();
        });
}

void BluezWriteLink::acquired(int fd, int mtu)
{
    // A socket that cannot be duplicated still leaves commands to write with, as an error reply
    // does.
    if (fd < 0) {
        say(std::string("Bluetooth: write socket unusable: ") + std::strerror(errno));
        m_mode = Mode::commands;
        return;
    }
    m_socket = fd;
    m_mtu = mtu;
    m_mode = Mode::socket;
}

void BluezWriteLink::sendPending()
{
    // In commands mode the queue stays whole and is drained one WriteValue at a time by the
    // replies.
    if (m_mode == Mode::commands) {
        if (!m_commandInFlight)
            sendCommand();
        return;
    }
    while (!m_pending.empty() && m_mode == Mode::socket) {
        sendOnSocket(m_pending.front());
        m_pending.pop_front();
    }
    // checkFlush here answers a flush that was waiting for the socket to arrive.
    m_pending.clear();
    checkFlush();
}

void BluezWriteLink::sendOnSocket(const QByteArray& bytes)
{
    const auto sendOnce
        = [&] { return ::send(m_socket, bytes.constData(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); };
    // A nonblocking send first; on EAGAIN it waits up to roomWaitMs once and tries again, letting
    // the second send's result decide whatever poll returned.
    ssize_t sent = sendOnce();
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd socket { m_socket, POLLOUT, 0 };
        ::poll(&socket, 1, roomWaitMs);
        sent = sendOnce();
    }
    // Only the whole buffer counts as sent; a short count breaks the link like an error does.
    if (sent == bytes.size()) {
        m_handed += static_cast<std::size_t>(sent);
        // m_handed grows before askReceipt, so this write counts toward the next receipt.
        askReceipt();
        return;
    }
    fail(std::string("Bluetooth write failed: ") + (sent < 0 ? std::strerror(errno) : "short write"));
}

void BluezWriteLink::sendCommand()
{
    // Reached from each reply; an empty queue ends the chain, and checkFlush may then answer a
    // waiting flush.
    if (!central() || m_pending.empty()) {
        checkFlush();
        return;
    }
    const QDBusMessage call = bluezMessage(
        m_path, bluez::gattCharacteristic, "WriteValue", { m_pending.front(), QVariantMap { { "type", "command" } } });
    // The bytes count as handed as soon as the call goes out, matching takenBytes, which treats a
    // command in flight as taken.
    m_handed += static_cast<std::size_t>(m_pending.front().size());
    m_pending.pop_front();
    m_commandInFlight = true;
    askReceipt();
    // The next WriteValue goes out only from this reply, so commands reach bluetoothd one at a
    // time and in order.
    central()->call(call, [weak = weak_from_this(), generation = m_generation](const QDBusMessage& reply) {
        const auto self = weak.lock();
        if (!self || self->m_generation != generation)
            return;
        self->m_commandInFlight = false;
        if (reply.type() == QDBusMessage::ErrorMessage) {
            self->fail("Bluetooth write failed: " + describe(QDBusError(reply)));
            return;
        }
        self->sendCommand();
    });
}

// A lost write would be a label with a hole in it: the link takes nothing more, and says so.
void BluezWriteLink::fail(const std::string& description)
{
    // The link is broken and m_error set before failed runs, and checkFlush then gives any waiting
    // flush this same error.
    say(description);
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_mode = Mode::broken;
    m_pending.clear();
    m_error = BleError { BleError::centralDomain, 0, description };
    m_failed(*m_error);
    checkFlush();
}

// A command on its way counts as taken: bluetoothd handles a later read after it.
std::size_t BluezWriteLink::takenBytes() const
{
    int unread = 0;
    // SIOCOUTQ reports the bytes still unread in the socket: 8192 handed with 1000 unread gives
    // 7192 taken. The min keeps the subtraction from wrapping below zero.
    if (m_mode == Mode::socket && ::ioctl(m_socket, SIOCOUTQ, &unread) == 0 && unread > 0)
        return m_handed - std::min(m_handed, static_cast<std::size_t>(unread));
    return m_handed;
}

bool BluezWriteLink::taken() const
{
    return m_mode != Mode::acquiring && !m_commandInFlight && m_pending.empty() && takenBytes() == m_handed;
}

std::size_t BluezWriteLink::unconfirmed() const
{
    // For example, 10000 handed, 4096 confirmed and 500 pending give 6404.
    std::size_t waiting = m_handed - m_confirmed;
    for (const QByteArray& bytes : m_pending)
        waiting += static_cast<std::size_t>(bytes.size());
    return waiting;
}

const std::optional<QString>& BluezWriteLink::barrier() const
{
    // Looked up on first use and kept, a lookup that found none included, until release resets it.
    if (!m_barrier)
        m_barrier = m_barrierOf();
    return *m_barrier;
}

// Without a barrier no receipt can be asked for, so no window applies.
bool BluezWriteLink::windowOpen() const { return !barrier() || m_handed - m_confirmed < windowBytes; }

void BluezWriteLink::askReceipt()
{
    // A receipt is asked for only once 4096 bytes have been handed since the last one's position,
    // one at a time, with a barrier and in socket or commands mode.
    if (m_receiptInFlight || !central() || (m_mode != Mode::socket && m_mode != Mode::commands) || !barrier()
        || m_handed - m_asked < receiptBytes)
        return;
    const std::size_t taken = takenBytes();
    // For example, with m_asked 4096 and m_handed 8192 but 2000 bytes still unread, only 6192 are
    // taken, so the read waits and the timer looks again in 2 ms.
    if (taken - m_asked < receiptBytes) {
        // bluetoothd has not read the socket yet.
        if (!m_receiptCheck) {
            m_receiptCheck = new QTimer(central()->context());
            m_receiptCheck->setSingleShot(true);
            QObject::connect(m_receiptCheck, &QTimer::timeout, m_receiptCheck, [weak = weak_from_this()] {
                if (const auto self = weak.lock())
                    self->askReceipt();
            });
        }
        if (!m_receiptCheck->isActive())
            m_receiptCheck->start(flushCheckMs);
        return;
    }
    m_receiptInFlight = true;
    // m_asked moves to what was taken, not what was handed, since the read goes only behind bytes
    // bluetoothd has read.
    m_asked = taken;
    // Capturing this is covered by readBarrier, which calls back only while the link lives and has
    // not been released.
    readBarrier([this, taken](const std::optional<BleError>& error) {
        m_receiptInFlight = false;
        // A failed read leaves m_confirmed unchanged.
        if (!error)
            m_confirmed = std::max(m_confirmed, taken);
        askReceipt();
    });
}

// Answered only while this link lives and has not been released since.
void BluezWriteLink::readBarrier(std::function<void(const std::optional<BleError>&)> answered)
{
    // This dereferences both barrier() and central(); every caller checks them first.
    central()->call(bluezMessage(*barrier(), bluez::gattCharacteristic, "ReadValue", { QVariantMap() }),
        [weak = weak_from_this(), generation = m_generation, answered = std::move(answered)](
            const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self || self->m_generation != generation)
                return;
            // An error the printer answered with comes after the writes as well; a lost link or a
            // characteristic that is gone does not.
            static const QStringList answeredByPrinter { "org.bluez.Error.NotPermitted",
                "org.bluez.Error.NotAuthorized", "org.bluez.Error.NotSupported", "org.bluez.Error.InvalidOffset",
                "org.bluez.Error.InvalidValueLength" };
            const QDBusError error(reply);
            // Any other error, such as a dropped link, is reported as a failed receipt.
            if (reply.type() == QDBusMessage::ErrorMessage && !answeredByPrinter.contains(error.name())) {
                answered(BleError { BleError::centralDomain, 0, describe(error) });
                return;
            }
            answered(std::nullopt);
        });
}

// A second flush before the first is answered replaces its callback; the repeating 2 ms timer
// polls taken(), since nothing signals when bluetoothd drains the socket.
void BluezWriteLink::flush(Flushed flushed)
{
    if (!central())
        return;
    m_flushed = std::move(flushed);
    if (!m_flushCheck) {
        m_flushCheck = new QTimer(central()->context());
        QObject::connect(m_flushCheck, &QTimer::timeout, m_flushCheck, [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->checkFlush();
        });
    }
    m_flushCheck->start(flushCheckMs);
    // Also checked at once, so a drained link answers without waiting a tick.
    checkFlush();
}

void BluezWriteLink::checkFlush()
{
    if (!m_flushed || !taken())
        return;
    if (m_flushCheck)
        m_flushCheck->stop();
    // The callback is moved out before it runs, so a flush started from within it begins afresh.
    Flushed flushed = std::move(m_flushed);
    m_flushed = nullptr;
    // A broken link answers with its error; a link that never acquired answers with none.
    if (m_error || m_mode == Mode::none) {
        flushed(m_error);
        return;
    }
    if (!barrier() || !central()) {
        say("Bluetooth: no readable characteristic to confirm with; the last bytes may still be on their way");
        flushed(std::nullopt);
        return;
    }
    // position is m_handed now; a successful read confirms everything up to it.
    readBarrier([this, position = m_handed, flushed](const std::optional<BleError>& error) {
        if (!error)
            m_confirmed = std::max(m_confirmed, position);
        flushed(error);
    });
}

void BluezWriteLink::release()
{
    // Each reply still on its way, a flush's receipt read included, now finds a mismatch and does
    // nothing.
    ++m_generation;
    if (m_socket >= 0)
        ::close(m_socket);
    m_socket = -1;
    m_mtu.reset();
    m_mode = Mode::none;
    m_commandInFlight = false;
    m_error.reset();
    m_pending.clear();
    if (m_flushCheck)
        m_flushCheck->stop();
    if (m_receiptCheck)
        m_receiptCheck->stop();
    m_flushed = nullptr;
    m_barrier.reset();
    // The counters restart at zero, so byte positions belong to one socket.
    m_handed = 0;
    m_confirmed = 0;
    m_asked = 0;
    m_receiptInFlight = false;
}

} // namespace dotwren
