/*
 * Wraps one end of a Unix socket pair. pair gives the local end to a FakeSocket and returns the
 * other descriptor raw. A read notifier passes each chunk that arrives to the received callback
 * until the peer closes or an error occurs, and then the socket closes itself and calls ended.
 */
#include "tests/support/FakeSocket.h"

#include <cerrno>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren::test {

std::pair<std::unique_ptr<FakeSocket>, int> FakeSocket::pair(int type, Received received, Ended ended)
{
    int fds[2];
    if (::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, fds) != 0)
        throw std::runtime_error("socketpair failed");
    // Nothing here closes fds[1]; it belongs to the caller.
    return { std::unique_ptr<FakeSocket>(new FakeSocket(fds[0], std::move(received), std::move(ended))), fds[1] };
}

FakeSocket::FakeSocket(int fd, Received received, Ended ended)
    : m_fd(fd)
    , m_received(std::move(received))
    , m_ended(std::move(ended))
    , m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readable(); });
}

FakeSocket::~FakeSocket() { close(); }

void FakeSocket::send(std::span<const std::uint8_t> bytes)
{
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and after close a send does nothing.
    if (m_fd >= 0)
        (void)::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void FakeSocket::close()
{
    if (m_fd < 0)
        return;
    // Possibly called from the notifier's own signal: it goes once that has returned.
    m_notifier->setEnabled(false);
    m_notifier.release()->deleteLater();
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_fd = -1;
}

void FakeSocket::readable()
{
    std::uint8_t buffer[65536];
    const ssize_t received = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (received > 0) {
        m_received({ buffer, static_cast<std::size_t>(received) });
        return;
    }
    // A zero result means the peer closed, and any error other than these two also ends the
    // socket.
    if (received < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    close();
    if (m_ended)
        m_ended();
}

} // namespace dotwren::test
