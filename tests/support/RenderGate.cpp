/*
 * Wraps the real renderer with a wait on a one-way latch: after open(), every held render and
 * every later one goes through.
 */
#include "tests/support/RenderGate.h"

namespace dotwren::test {

RenderGate::RenderGate(QByteArray heldBack)
    : m_heldBack(std::move(heldBack))
{
}

DocumentRenderer RenderGate::renderer()
{
    // Captures this, so the gate must outlive every renderer it hands out.
    return [this](const QByteArray& data, const Options& opts, const LabelSink& each) {
        ++m_started;
        if (m_heldBack.isEmpty() || data == m_heldBack) {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [this] { return m_open; });
        }
        renderDocumentBytes(data, opts, each);
    };
}

void RenderGate::open()
{
    std::lock_guard guard(m_lock);
    m_open = true;
    m_changed.notify_all();
}

} // namespace dotwren::test
