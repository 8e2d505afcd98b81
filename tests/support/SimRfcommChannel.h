#pragma once

#include "links/classic/RfcommChannel.h"
#include "tests/support/SimulatedPhomemo.h"

#include <atomic>
#include <memory>
#include <vector>

namespace dotwren::test {

class SimClassicDevice;

// A channel to a simulated printer. What the printer answers reaches the delegate on the event loop
// of the thread that wrote, after the device's reply delay, as a real channel's data would.
class SimRfcommChannel : public RfcommChannel, public std::enable_shared_from_this<SimRfcommChannel> {
public:
    SimRfcommChannel(SimClassicDevice& device, std::weak_ptr<ClassicEvents> delegate);

    bool isOpen() const override { return m_open; }
    std::uint16_t mtu() const override;
    int write(std::span<const std::uint8_t> bytes) override;
    void setDelegate(std::weak_ptr<ClassicEvents> delegate) noexcept override { m_delegate = std::move(delegate); }
    void close() noexcept override;
    // The printer ends the channel, as one out of reach does; called on the worker.
    void hangUp() { deliver({}, true); }

    // The size of every write, in order.
    const std::vector<std::size_t>& writes() const { return m_writes; }
    bool closedByHost() const { return m_closedByHost; }

    // What a write returns once the channel is closed.
    static constexpr int notOpen = -536870195;

private:
    void deliverLater(double seconds, std::vector<std::uint8_t> bytes, bool hangUp);
    void deliver(const std::vector<std::uint8_t>& bytes, bool hangUp);

    SimClassicDevice& m_device;
    std::weak_ptr<ClassicEvents> m_delegate;
    std::atomic<bool> m_open = true;
    std::atomic<bool> m_closedByHost = false;
    std::vector<std::size_t> m_writes;
};

} // namespace dotwren::test
