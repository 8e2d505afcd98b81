#pragma once

#include <QDBusMessage>
#include <QObject>

#include <functional>

namespace dotwren {

// Receives the signals of BlueZ's object tree on the thread it lives on and hands them on.
class BluezSignals : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const QDBusMessage&)>;
    struct Handlers {
        Handler interfacesAdded;
        Handler interfacesRemoved;
        Handler propertiesChanged;
    };

    BluezSignals(Handlers handlers, QObject* parent);

private slots:
    void interfacesAdded(const QDBusMessage& message) { m_handlers.interfacesAdded(message); }
    void interfacesRemoved(const QDBusMessage& message) { m_handlers.interfacesRemoved(message); }
    void propertiesChanged(const QDBusMessage& message) { m_handlers.propertiesChanged(message); }

private:
    Handlers m_handlers;
};

} // namespace dotwren
