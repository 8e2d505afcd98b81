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

} // namespace

BluezWriteLink::BluezWriteLink(BluezCentral& central, Failed failed)
    : m_central(&central)
    , m_centralAlive(central.context())
    , m_failed(std::move(failed))
{
}

BluezWriteLink::~BluezWriteLink() { release(); }

bool BluezWriteLink::hasRoom() const
{
    switch (m_mode) {
    case Mode::none:
        return true;
    case Mode::commands:
        return !m_commandInFlight;
    case Mode::socket: {
        // A socket BlueZ has hung up has no room: the link is going down.
        pollfd socket { m_socket, POLLOUT, 0 };
        return ::poll(&socket, 1, 0) == 1 && socket.revents == POLLOUT;
    }
    case Mode::acquiring:
    case Mode::broken:
        break;
    }
    return false;
}

void BluezWriteLink::prepare(const QString& characteristicPath, std::function<void()> ready)
{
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
    switch (m_mode) {
    case Mode::none:
        m_pending.push_back(bytes);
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
            if (reply.type() == QDBusMessage::ErrorMessage || arguments.size() < 2) {
                say("Bluetooth: no write socket (" + describe(QDBusError(reply)) + "), writing with commands");
                self->m_mode = Mode::commands;
            } else {
                const int fd
                    = ::fcntl(arguments[0].value<QDBusUnixFileDescriptor>().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
                self->acquired(fd, arguments[1].toInt());
            }
            ready();
            self->sendPending();
        });
}

void BluezWriteLink::acquired(int fd, int mtu)
{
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
    if (m_mode == Mode::commands) {
        if (!m_commandInFlight)
            sendCommand();
        return;
    }
    while (!m_pending.empty() && m_mode == Mode::socket) {
        sendOnSocket(m_pending.front());
        m_pending.pop_front();
    }
    m_pending.clear();
    checkFlush();
}

void BluezWriteLink::sendOnSocket(const QByteArray& bytes)
{
    const auto sendOnce
        = [&] { return ::send(m_socket, bytes.constData(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT); };
    ssize_t sent = sendOnce();
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd socket { m_socket, POLLOUT, 0 };
        ::poll(&socket, 1, roomWaitMs);
        sent = sendOnce();
    }
    if (sent == bytes.size())
        return;
    fail(std::string("Bluetooth write failed: ") + (sent < 0 ? std::strerror(errno) : "short write"));
}

void BluezWriteLink::sendCommand()
{
    if (!central() || m_pending.empty()) {
        checkFlush();
        return;
    }
    const QDBusMessage call = bluezMessage(
        m_path, bluez::gattCharacteristic, "WriteValue", { m_pending.front(), QVariantMap { { "type", "command" } } });
    m_pending.pop_front();
    m_commandInFlight = true;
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

bool BluezWriteLink::taken() const
{
    switch (m_mode) {
    case Mode::none:
    case Mode::broken:
        return true;
    case Mode::acquiring:
        return false;
    case Mode::commands:
        return m_pending.empty() && !m_commandInFlight;
    case Mode::socket: {
        int unread = 0;
        return ::ioctl(m_socket, SIOCOUTQ, &unread) != 0 || unread == 0;
    }
    }
    return true;
}

void BluezWriteLink::flush(const std::optional<QString>& barrierPath, Flushed flushed)
{
    if (!central())
        return;
    m_flushed = std::move(flushed);
    m_barrier = barrierPath;
    if (!m_flushCheck) {
        m_flushCheck = new QTimer(central()->context());
        QObject::connect(m_flushCheck, &QTimer::timeout, m_flushCheck, [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->checkFlush();
        });
    }
    m_flushCheck->start(flushCheckMs);
    checkFlush();
}

void BluezWriteLink::checkFlush()
{
    if (!m_flushed || !taken())
        return;
    if (m_flushCheck)
        m_flushCheck->stop();
    Flushed flushed = std::move(m_flushed);
    m_flushed = nullptr;
    if (m_error || m_mode == Mode::none) {
        flushed(m_error);
        return;
    }
    if (!m_barrier || !central()) {
        say("Bluetooth: no readable characteristic to confirm with; the last bytes may still be on their way");
        flushed(std::nullopt);
        return;
    }
    central()->call(bluezMessage(*m_barrier, bluez::gattCharacteristic, "ReadValue", { QVariantMap() }),
        [weak = weak_from_this(), generation = m_generation, flushed](const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self || self->m_generation != generation)
                return;
            // An error the printer answered with comes after the writes as well; a lost link or a
            // characteristic that is gone does not.
            static const QStringList answeredByPrinter { "org.bluez.Error.NotPermitted",
                "org.bluez.Error.NotAuthorized", "org.bluez.Error.NotSupported", "org.bluez.Error.InvalidOffset",
                "org.bluez.Error.InvalidValueLength" };
            const QDBusError error(reply);
            if (reply.type() == QDBusMessage::ErrorMessage && !answeredByPrinter.contains(error.name())) {
                flushed(BleError { BleError::centralDomain, 0, describe(error) });
                return;
            }
            flushed(std::nullopt);
        });
}

void BluezWriteLink::release()
{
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
    m_flushed = nullptr;
}

} // namespace dotwren
