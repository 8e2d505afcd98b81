#pragma once

#include <QObject>

#include <functional>

namespace dotwren {

// Tells when the status item can be made. Qt asks the panel's StatusNotifierWatcher once, when the first
// status item is made, whether a host (the panel that shows items) is registered, and keeps that answer
// for the life of the process. On X11 it falls back to an XEmbed tray and follows one that comes later;
// on Wayland nothing else is left, so there the item waits until the watcher has a host: at once when a
// panel runs, else when its host registers (often seconds after the watcher, as with Plasma's kded and
// plasmashell, or waybar), also with a watcher that restarted meanwhile. Once made through the watcher,
// Qt registers the item again whenever the panel restarts.
class TrayWatch : public QObject {
    Q_OBJECT
public:
    // Calls ready once: at once when the item can be made now, else when a host registers.
    TrayWatch(std::function<void()> ready, QObject* parent = nullptr);

private slots:
    void hostRegistered();

private:
    static bool needsWatcher();
    void askForHost();
    void becomeReady();

    std::function<void()> m_ready;
};

} // namespace dotwren
