/*
 * Hands each write to the simulated printer and sends the printer's replies to the delegate later
 * through single-shot Qt timers. Immediate replies and a hang-up come after replyDelay, and later
 * replies come after lateReplyDelay. Both delays go through the time scale. A closed channel drops
 * any reply that arrives afterwards.
 */
#include "tests/support/SimRfcommChannel.h"

#include "links/base/TimeScale.h"
#include "tests/support/SimClassicDevice.h"

#include <QTimer>

namespace dotwren::test {

SimRfcommChannel::SimRfcommChannel(SimClassicDevice& device, std::weak_ptr<ClassicEvents> delegate)
    : m_device(device)
    , m_delegate(std::move(delegate))
{
}

std::uint16_t SimRfcommChannel::mtu() const { return m_device.setup.mtu; }

int SimRfcommChannel::write(std::span<const std::uint8_t> bytes)
{
    // A closed channel returns notOpen before the write is counted.
    if (!m_open)
        return notOpen;
    // A failing status leaves the write unrecorded, and the printer never sees the bytes.
    if (m_device.setup.writeStatus != 0)
        return m_device.setup.writeStatus;
    m_writes.push_back(bytes.size());
    SimulatedPhomemo::Answer answer = m_device.printer().receive(bytes);
    // The immediate reply and the hang-up share one timer, so the data reaches the delegate before
    // the close.
    if (!answer.now.empty() || answer.hangUp)
        deliverLater(m_device.setup.replyDelay, std::move(answer.now), answer.hangUp);
    if (!answer.later.empty())
        deliverLater(m_device.setup.lateReplyDelay, std::move(answer.later), false);
    return 0;
}

void SimRfcommChannel::close() noexcept
{
    m_open = false;
    // A close by the host tells the delegate nothing; only a hang-up from the printer does.
    m_closedByHost = true;
}

// Timers made on the writing thread fire on its event loop: the worker's, as the stack's callbacks do.
void SimRfcommChannel::deliverLater(double seconds, std::vector<std::uint8_t> bytes, bool hangUp)
{
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(scaled(seconds));
    // A weak capture lets a channel destroyed before the timer fires drop the delivery.
    QTimer::singleShot(delay, [weak = weak_from_this(), bytes = std::move(bytes), hangUp] {
        if (const auto self = weak.lock())
            self->deliver(bytes, hangUp);
    });
}

void SimRfcommChannel::deliver(const std::vector<std::uint8_t>& bytes, bool hangUp)
{
    // After a close or a hang-up, pending replies are dropped, including late ones that were
    // scheduled earlier.
    if (!m_open)
        return;
    const auto delegate = m_delegate.lock();
    if (delegate && !bytes.empty())
        delegate->rfcommChannelData(this, bytes.data(), bytes.size());
    if (hangUp) {
        // The channel is marked closed before the callback, so a delegate that checks isOpen
        // already sees false.
        m_open = false;
        if (delegate)
            delegate->rfcommChannelClosed(this);
    }
}

} // namespace dotwren::test
