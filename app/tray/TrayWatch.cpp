/*
 * Decides when the ready callback may run. On a platform whose name does not start with "wayland"
 * it runs from the constructor. Otherwise the constructor first subscribes to the watcher's
 * registration and to its host-registered signal, then asks the watcher's
 * IsStatusNotifierHostRegistered property. Whichever path first reports a host calls becomeReady,
 * which empties m_ready, so every later answer, signal or registration does nothing.
 */
#include "app/tray/TrayWatch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

namespace dotwren {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString hostSignal = QStringLiteral("StatusNotifierHostRegistered");

} // namespace

TrayWatch::TrayWatch(std::function<void()> ready, QObject* parent)
    : QObject(parent)
    , m_ready(std::move(ready))
{
    // The prefix test counts "wayland" and any "wayland-…" variant; on other platforms ready runs
    // before any D-Bus subscription is made.
    if (!needsWatcher()) {
        becomeReady();
        return;
    }
    // Listening first, then asking, so that a panel starting in between is not missed. The signal is
    // followed by the watcher's name, so a watcher that restarts is heard as well; a new watcher is asked.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Parented to this, so it lives as long as the TrayWatch; each registration of the watcher's
    // name asks about the host again.
    auto* watcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, &TrayWatch::askForHost);
    bus.connect(watcherService, watcherPath, watcherInterface, hostSignal, this, SLOT(hostRegistered()));
    askForHost();
}

bool TrayWatch::needsWatcher() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void TrayWatch::hostRegistered() { becomeReady(); }

void TrayWatch::askForHost()
{
    // An empty m_ready means ready has already run, so the D-Bus call would be wasted.
    if (!m_ready)
        return;
    QDBusMessage get = QDBusMessage::createMethodCall(
        watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asked asynchronously so the constructor never waits on a watcher that is absent; an error
    // reply is not valid and is ignored, leaving the signal to report the host later.
    auto* call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answered) {
        answered->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *answered;
        if (reply.isValid() && reply.value().variant().toBool())
            becomeReady();
    });
}

void TrayWatch::becomeReady()
{
    if (!m_ready)
        return;
    // Only the Wayland path connected the signal, so only it disconnects.
    if (needsWatcher())
        QDBusConnection::sessionBus().disconnect(
            watcherService, watcherPath, watcherInterface, hostSignal, this, SLOT(hostRegistered()));
    // Moved out and cleared before the call, so a becomeReady reached again from inside ready, or
    // by a late reply, finds m_ready empty and returns.
    const std::function<void()> ready = std::move(m_ready);
    m_ready = nullptr;
    ready();
}

} // namespace dotwren
