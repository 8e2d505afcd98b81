/*
 * Wraps an RFCOMM socket from BlueZ as a channel. A QSocketNotifier drives reads, which are handed
 * to the delegate. Writes block on poll until every byte is sent or the peer stops taking data for
 * the wait time. Closing shuts the socket and also asks BlueZ to disconnect the serial port
 * profile.
 */
#include "platform/bluez/BluezRfcommChannel.h"

#include "links/base/TimeScale.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezNames.h"

#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren {

namespace {

// A printer that takes nothing for this long has stopped reading.
constexpr double writeWaitSeconds = 10;
// Bytes read per readiness event; data still waiting makes the notifier fire again.
constexpr std::size_t readSize = 4096;

} // namespace

BluezRfcommChannel::BluezRfcommChannel(int socket, QString devicePath, std::weak_ptr<ClassicEvents> delegate)
    : m_socket(socket)
    , m_devicePath(std::move(devicePath))
    , m_delegate(std::move(delegate))
    , m_notifier(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read))
{
    ::fcntl(m_socket, F_SETFL, ::fcntl(m_socket, F_GETFL) | O_NONBLOCK);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readable(); });
}

BluezRfcommChannel::~BluezRfcommChannel()
{
    // The notifier goes first, so it no longer watches a descriptor that is about to be closed.
    m_notifier.reset();
    if (m_socket >= 0)
        closeSocket(m_socket);
}

void BluezRfcommChannel::closeSocket(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

int BluezRfcommChannel::write(std::span<const std::uint8_t> bytes)
{
    if (!isOpen())
        return ENOTCONN;
    // The wait applies to each poll, not to the whole write, and is rounded up to whole
    // milliseconds.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(scaled(writeWaitSeconds));
    while (!bytes.empty()) {
        pollfd socket { m_socket, POLLOUT, 0 };
        if (::poll(&socket, 1, static_cast<int>(wait.count())) == 0)
            return ETIMEDOUT;
        const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        // Would-block and interrupted sends retry; MSG_NOSIGNAL turns a closed peer into an EPIPE
        // return instead of SIGPIPE.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return errno;
        if (sent > 0)
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
    return 0;
}

void BluezRfcommChannel::readable()
{
    std::uint8_t buffer[readSize];
    const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received > 0) {
        if (const auto delegate = m_delegate.lock())
            delegate->rfcommChannelData(this, buffer, static_cast<std::size_t>(received));
        return;
    }
    // A transient error leaves the channel open; zero bytes (the peer closed) or any other error
    // ends it.
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    ended();
}

void BluezRfcommChannel::ended()
{
    m_ended = true;
    m_notifier->setEnabled(false);
    if (const auto delegate = m_delegate.lock())
        delegate->rfcommChannelClosed(this);
}

// BlueZ keeps a copy of the socket: the connection ends only when BlueZ lets its copy go too.
void BluezRfcommChannel::close() noexcept
{
    if (m_socket < 0)
        return;
    m_notifier->setEnabled(false);
    closeSocket(m_socket);
    m_socket = -1;
    callBluez(bluezMessage(m_devicePath, bluez::device, "DisconnectProfile", { bluez::serialPortUuid }),
        logFailure("DisconnectProfile"));
}

} // namespace dotwren
