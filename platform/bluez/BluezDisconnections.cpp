/*
 * Tracks, under one lock, the device paths whose link this process asked to close, and waits for
 * those links to go down. waitUntilDown polls the device's Connected property until it reads
 * false, BlueZ stops answering, or a scaled deadline passes, and then drops the path in every
 * case. waitForAll does this for every tracked path and blocks the thread while it waits.
 */
#include "platform/bluez/BluezDisconnections.h"

#include "core/base/Log.h"
#include "links/base/TimeScale.h"
#include "platform/bluez/BluezNames.h"

#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace dotwren {

namespace {

using Clock = std::chrono::steady_clock;

// BlueZ's own disconnect timer is 2 seconds.
constexpr double closingSeconds = 3;
constexpr double pollSeconds = 0.05;
constexpr int askMs = 1000;

// A blocked wait sleeps the thread. Any other wait runs a local event loop for the same time, so
// queued replies and timers are still served meanwhile.
void pause(BluezWait wait, Clock::duration time)
{
    if (wait == BluezWait::blocked) {
        std::this_thread::sleep_for(time);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(time), &loop, &QEventLoop::quit);
    loop.exec();
}

// Down, or no longer known to BlueZ, or BlueZ not answering at all.
bool linkDown(const QString& devicePath, BluezWait wait)
{
    const QDBusMessage reply = callBluezAndWait(
        bluezMessage(devicePath, bluez::properties, "Get", { bluez::device, "Connected" }), wait, askMs);
    // A failed or empty reply counts as down, just as Connected false does, so a removed device or
    // a silent BlueZ ends the wait instead of holding it.
    return reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()
        || !reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

BluezDisconnections& BluezDisconnections::shared()
{
    // Never destroyed: the process waits on it as it ends.
    static BluezDisconnections* disconnections = new BluezDisconnections;
    return *disconnections;
}

void BluezDisconnections::requested(const QString& devicePath)
{
    std::lock_guard guard(m_lock);
    m_paths.insert(devicePath);
}

void BluezDisconnections::ended(const QString& devicePath)
{
    std::lock_guard guard(m_lock);
    m_paths.erase(devicePath);
}

bool BluezDisconnections::pending(const QString& devicePath) const
{
    std::lock_guard guard(m_lock);
    return m_paths.contains(devicePath);
}

void BluezDisconnections::waitUntilDown(const QString& devicePath, BluezWait wait)
{
    if (!pending(devicePath))
        return;
    // The deadline is checked only after a look, so at least one Get is made even when the scaled
    // time is very short.
    const auto deadline = Clock::now() + scaled(closingSeconds);
    while (!linkDown(devicePath, wait)) {
        if (Clock::now() > deadline) {
            say("Bluetooth: the previous link is still up");
            break;
        }
        pause(wait, scaled(pollSeconds));
    }
    // The path is dropped even when the deadline passed, so later opens do not wait on this link
    // again.
    ended(devicePath);
}

void BluezDisconnections::waitForAll()
{
    BluezDisconnections& all = shared();
    // Copies the set under the lock and waits outside it, because waitUntilDown locks again
    // through pending and ended.
    const std::set<QString> paths = [&] {
        std::lock_guard guard(all.m_lock);
        return all.m_paths;
    }();
    for (const QString& path : paths)
        all.waitUntilDown(path, BluezWait::blocked);
}

} // namespace dotwren
