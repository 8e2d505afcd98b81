#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace dotwren::test {

// Our end of a socket pair handed to the program: what arrives is read on the thread that made it
// (a seqpacket socket gives one write per read), and the end is reported once.
class FakeSocket {
public:
    using Received = std::function<void(std::span<const std::uint8_t>)>;
    using Ended = std::function<void()>;

    // A socket pair of the type; the program's end comes back beside ours, for the caller to hand over.
    static std::pair<std::unique_ptr<FakeSocket>, int> pair(int type, Received received, Ended ended);
    ~FakeSocket();

    void send(std::span<const std::uint8_t> bytes);
    // Hangs up; nothing more is reported.
    void close();
    bool isOpen() const { return m_fd >= 0; }

private:
    FakeSocket(int fd, Received received, Ended ended);
    void readable();

    int m_fd;
    Received m_received;
    Ended m_ended;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace dotwren::test
