#pragma once

#include "core/base/SerialQueue.h"

#include <chrono>
#include <type_traits>

namespace dotwren {

// The worker thread "dotwren.classic" that runs every Bluetooth Classic call with an event loop of
// its own, so that the stack's callbacks arrive there while an operation waits for them.
class BluetoothRunLoop {
public:
    // Started on first use; its thread runs for the life of the process.
    static BluetoothRunLoop& shared();

    // Runs the work on the worker and waits without time-out; its value is returned and its error
    // thrown here. Never call it on the worker itself: the work would never run.
    template <typename Work> std::invoke_result_t<Work> sync(Work&& work)
    {
        return m_queue.sync(std::forward<Work>(work));
    }

    bool isCurrent() const { return m_queue.isCurrent(); }

    // Runs the worker's event loop for the given time, delivering whatever arrives meanwhile.
    // Called on the worker only.
    static void runFor(std::chrono::steady_clock::duration span);

private:
    BluetoothRunLoop();

    SerialQueue m_queue;
};

} // namespace dotwren
