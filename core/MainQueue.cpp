/*
 * Queues work onto the application object's thread for a later event-loop turn, and drops it when
 * no application exists.
 */
#include "MainQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace dotwren {

void runOnMain(std::function<void()> work)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

} // namespace dotwren
