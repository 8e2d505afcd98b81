/*
 * Plays the Bluetooth Classic steps a transport takes on a paired device, each steered by the
 * Setup the test filled in. A service query is answered later by a timer, the serial port is
 * reported on channel 1 or not at all, and opening makes an RFCOMM channel to the simulated
 * printer.
 */
#include "tests/support/SimClassicDevice.h"

#include "links/base/TimeScale.h"

#include <QTimer>

namespace dotwren::test {

// The result comes on the event loop of the calling thread, the transport's worker.
int SimClassicDevice::startServiceQuery(std::weak_ptr<ClassicEvents> target)
{
    ++m_queries;
    // A nonzero start status is returned without a timer. With no queryResult, the start status (0
    // by default) is returned and no completion ever follows.
    if (setup.queryStart != 0 || !setup.queryResult)
        return setup.queryStart;
    // Rounding up means a nonzero scaled delay never becomes 0 ms.
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(scaled(setup.queryDelay));
    // Capturing self keeps the device alive until the timer fires; the weak target means that a
    // transport gone by then hears nothing.
    QTimer::singleShot(delay, [self = shared_from_this(), target, status = *setup.queryResult] {
        if (const auto events = target.lock())
            events->sdpQueryComplete(self.get(), status);
    });
    return 0;
}

std::optional<std::uint8_t> SimClassicDevice::serialPortChannel()
{
    return setup.serialPort ? std::optional<std::uint8_t>(1) : std::nullopt;
}

ClassicDevice::Opened SimClassicDevice::openChannel(std::uint8_t, std::weak_ptr<ClassicEvents> delegate)
{
    if (setup.openStatus != 0)
        return { setup.openStatus, nullptr };
    // Each successful open replaces the channel that channel() reports.
    m_channel = std::make_shared<SimRfcommChannel>(*this, std::move(delegate));
    return { 0, m_channel };
}

} // namespace dotwren::test
