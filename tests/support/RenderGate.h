#pragma once

#include "app/models/BatchModel.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace dotwren::test {

// Holds renders at their start until opened, so that a test can look at or change the batch while a
// render is under way; the renders themselves are real. Given a document, it holds only that one's.
class RenderGate {
public:
    explicit RenderGate(QByteArray heldBack = {});

    DocumentRenderer renderer();

    // Every render that reached the renderer, skipped ones not counted.
    int started() const { return m_started; }

    void open();

private:
    QByteArray m_heldBack;
    std::atomic<int> m_started = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace dotwren::test
