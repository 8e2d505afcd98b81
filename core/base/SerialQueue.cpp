#include "core/base/SerialQueue.h"

namespace dotwren {

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
    , m_context(new PostedWork)
{
    // Qt names the system thread after the object name when it starts.
    m_thread.setObjectName(QString::fromStdString(m_label));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

SerialQueue::~SerialQueue()
{
    // Quitting from a block of its own lets the work submitted before it run first.
    async([this] { m_thread.quit(); });
    m_thread.wait();
    // The thread has ended, so nothing else can touch the context any more.
    delete m_context;
}

bool SerialQueue::isCurrent() const { return QThread::currentThread() == &m_thread; }

void SerialQueue::async(std::function<void()> work) { m_context->post(std::move(work)); }

} // namespace dotwren
