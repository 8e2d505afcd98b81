#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

#include <functional>

namespace dotwren {

// Hands the D-Bus signals it is connected to to a function, on the thread this object lives on.
class DBusSignal : public QObject {
    Q_OBJECT

public:
    explicit DBusSignal(std::function<void(const QDBusMessage&)> handler, QObject* parent = nullptr);

    // Only signals sent by the current owner of service arrive; an empty service takes any sender.
    bool connect(QDBusConnection bus, const QString& service, const QString& path, const QString& interface,
        const QString& name);

public slots:
    void deliver(const QDBusMessage& message);

private:
    std::function<void(const QDBusMessage&)> m_handler;
};

} // namespace dotwren
