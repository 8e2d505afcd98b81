#include "app/tray/TrayWatch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

namespace dotwren {

namespace {

const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

TrayWatch::TrayWatch(std::function<void()> ready, QObject* parent)
    : QObject(parent)
    , m_ready(std::move(ready))
{
    if (!needsWatcher()) {
        becomeReady();
        return;
    }
    // Watching first, then asking, so that a panel starting in between is not missed.
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* watcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this, watcher] {
        watcher->deleteLater();
        becomeReady();
    });
    if (bus.interface() && bus.interface()->isServiceRegistered(watcherService)) {
        watcher->deleteLater();
        becomeReady();
    }
}

bool TrayWatch::needsWatcher() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

void TrayWatch::becomeReady()
{
    if (!m_ready)
        return;
    const std::function<void()> ready = std::move(m_ready);
    m_ready = nullptr;
    ready();
}

} // namespace dotwren
