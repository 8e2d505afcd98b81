#include "platform/bluez/BluezWriteLink.h"

#include "core/base/Log.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezCentral.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"

#include <QDBusUnixFileDescriptor>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren {

namespace {

// How long a write may wait for room it was told is there before the link counts as broken.
constexpr int roomWaitMs = 1000;

} // namespace

BluezWriteLink::BluezWriteLink(BluezCentral& central)
    : m_central(&central)
    , m_centralAlive(central.context())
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

void BluezWriteLink::write(const QString& characteristicPath, const QByteArray& bytes)
{
    switch (m_mode) {
    case Mode::none:
        m_pending.push_back(bytes);
        acquire(characteristicPath);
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
            sendCommand(characteristicPath);
        return;
    case Mode::broken:
        return;
    }
}

void BluezWriteLink::acquire(const QString& characteristicPath)
{
    if (!central())
        return;
    m_mode = Mode::acquiring;
    const QDBusMessage call
        = bluezMessage(characteristicPath, bluez::gattCharacteristic, "AcquireWrite", { QVariantMap() });
    central()->call(
        call, [weak = weak_from_this(), generation = m_generation, characteristicPath](const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self || self->m_generation != generation)
                return;
            const QList<QVariant> arguments = reply.arguments();
            if (reply.type() == QDBusMessage::ErrorMessage || arguments.size() < 2) {
                say("Bluetooth: no write socket (" + describe(QDBusError(reply)) + "), writing with commands");
                self->m_mode = Mode::commands;
                self->sendCommand(characteristicPath);
                return;
            }
            const int fd = ::fcntl(arguments[0].value<QDBusUnixFileDescriptor>().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
            self->acquired(characteristicPath, fd, arguments[1].toInt());
        });
}

void BluezWriteLink::acquired(const QString& characteristicPath, int fd, int mtu)
{
    if (fd < 0) {
        say(std::string("Bluetooth: write socket unusable: ") + std::strerror(errno));
        m_mode = Mode::commands;
        sendCommand(characteristicPath);
        return;
    }
    m_socket = fd;
    m_mtu = mtu;
    m_mode = Mode::socket;
    while (!m_pending.empty() && m_mode == Mode::socket) {
        sendOnSocket(m_pending.front());
        m_pending.pop_front();
    }
    m_pending.clear();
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
    say(std::string("Bluetooth write failed: ") + std::strerror(errno));
    ::close(m_socket);
    m_socket = -1;
    m_mode = Mode::broken;
}

void BluezWriteLink::sendCommand(const QString& characteristicPath)
{
    if (!central() || m_pending.empty())
        return;
    const QDBusMessage call = bluezMessage(characteristicPath, bluez::gattCharacteristic, "WriteValue",
        { m_pending.front(), QVariantMap { { "type", "command" } } });
    m_pending.pop_front();
    m_commandInFlight = true;
    central()->call(
        call, [weak = weak_from_this(), generation = m_generation, characteristicPath](const QDBusMessage& reply) {
            const auto self = weak.lock();
            if (!self || self->m_generation != generation)
                return;
            self->m_commandInFlight = false;
            if (reply.type() == QDBusMessage::ErrorMessage)
                say("Bluetooth write failed: " + describe(QDBusError(reply)));
            self->sendCommand(characteristicPath);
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
    m_pending.clear();
}

} // namespace dotwren
