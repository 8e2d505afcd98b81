#pragma once

#include "links/classic/RfcommChannel.h"

#include <QString>

#include <memory>

class QSocketNotifier;

namespace dotwren {

// The RFCOMM socket that BlueZ handed over. It is read on the thread that opened it (the Classic
// worker), whose event loop reports what arrives and the socket's end.
class BluezRfcommChannel : public RfcommChannel {
public:
    // BlueZ does not report the MTU of a handed-over socket; this is the most the transport writes.
    static constexpr std::uint16_t writeSize = 1024;

    BluezRfcommChannel(int socket, QString devicePath, std::weak_ptr<ClassicEvents> delegate);
    ~BluezRfcommChannel() override;
    BluezRfcommChannel(const BluezRfcommChannel&) = delete;
    BluezRfcommChannel& operator=(const BluezRfcommChannel&) = delete;

    bool isOpen() const override { return m_socket >= 0 && !m_ended; }
    std::uint16_t mtu() const override { return writeSize; }
    int write(std::span<const std::uint8_t> bytes) override;
    void setDelegate(std::weak_ptr<ClassicEvents> delegate) noexcept override { m_delegate = std::move(delegate); }
    void close() noexcept override;

    static void closeSocket(int socket);

private:
    void readable();
    void ended();

    int m_socket;
    QString m_devicePath;
    std::weak_ptr<ClassicEvents> m_delegate;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_ended = false;
};

} // namespace dotwren
