#include "links/classic/BluetoothRunLoop.h"

#include <QEventLoop>
#include <QTimer>

namespace dotwren {

BluetoothRunLoop::BluetoothRunLoop()
    : m_queue("dotwren.classic")
{
}

BluetoothRunLoop& BluetoothRunLoop::shared()
{
    // Never destroyed: the thread must outlive every transport, up to the end of the process.
    static BluetoothRunLoop* worker = new BluetoothRunLoop;
    return *worker;
}

void BluetoothRunLoop::runFor(std::chrono::steady_clock::duration span)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(span), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace dotwren
