#pragma once

#include "links/classic/ClassicDevice.h"
#include "tests/support/SimRfcommChannel.h"
#include "tests/support/SimulatedPhomemo.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace dotwren::test {

// A paired device in the simulated Bluetooth host, with a simulated printer behind its serial port.
class SimClassicDevice : public ClassicDevice, public std::enable_shared_from_this<SimClassicDevice> {
public:
    // How the device and its stack behave; delays are in seconds and go through the time scale.
    struct Setup {
        std::optional<std::string> name;
        std::string address;
        std::shared_ptr<SimulatedPhomemo> printer = std::make_shared<SimulatedPhomemo>();
        // Status of starting the service query.
        int queryStart = 0;
        // Result of the query; none: the query never ends.
        std::optional<int> queryResult = 0;
        double queryDelay = 0.05;
        bool serialPort = true;
        int openStatus = 0;
        std::uint16_t mtu = 1011;
        // Status of every write; 0 lets them through.
        int writeStatus = 0;
        double replyDelay = 0.01;
        double lateReplyDelay = 0.5;
    };

    explicit SimClassicDevice(Setup setup)
        : setup(std::move(setup))
    {
    }

    std::optional<std::string> name() const override { return setup.name; }
    std::string addressString() const override { return setup.address; }
    int startServiceQuery(std::weak_ptr<ClassicEvents> target) override;
    std::optional<std::uint8_t> serialPortChannel() override;
    Opened openChannel(std::uint8_t channelID, std::weak_ptr<ClassicEvents> delegate) override;
    void closeConnection() noexcept override { ++m_connectionsClosed; }

    SimulatedPhomemo& printer() { return *setup.printer; }
    // The channel opened last, if any.
    std::shared_ptr<SimRfcommChannel> channel() const { return m_channel; }
    int queries() const { return m_queries; }
    int connectionsClosed() const { return m_connectionsClosed; }
    // A channel is open and the host has not closed it.
    bool channelOpen() const { return m_channel && m_channel->isOpen(); }

    Setup setup;

private:
    std::shared_ptr<SimRfcommChannel> m_channel;
    std::atomic<int> m_queries = 0;
    std::atomic<int> m_connectionsClosed = 0;
};

} // namespace dotwren::test
