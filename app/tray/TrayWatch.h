#pragma once

#include <QObject>

#include <functional>

namespace dotwren {

// Tells when the status item can be made. Qt asks the bus for a StatusNotifierWatcher once, when the first
// status item is made, and keeps that answer for the life of the process. On X11 it falls back to an
// XEmbed tray and follows one that comes later; on Wayland nothing else is left, so there the item waits
// until a watcher is on the bus: at once when a panel runs, else when one registers. Once made through the
// watcher, Qt registers the item again whenever the panel restarts.
class TrayWatch : public QObject {
    Q_OBJECT
public:
    // Calls ready once: at once when the item can be made now, else when a watcher registers.
    TrayWatch(std::function<void()> ready, QObject* parent = nullptr);

private:
    static bool needsWatcher();
    void becomeReady();

    std::function<void()> m_ready;
};

} // namespace dotwren
