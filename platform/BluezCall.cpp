/*
 * Builds method calls to org.bluez and sends them without waiting on Qt's system bus connection.
 * callBluez wraps the pending call in a watcher owned by the optional context, so the reply
 * handler runs on the sending thread's event loop and the watcher frees itself afterwards.
 * logFailure makes a handler for calls nobody waits on, which logs error replies only.
 */
#include "BluezCall.h"

#include "BluezError.h"
#include "BluezNames.h"
#include "Log.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>

namespace dotwren {

QDBusMessage bluezMessage(const QString& path, const char* interface, const char* method,
                          const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(bluez::service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

void callBluez(const QDBusMessage& message, BluezReply done, QObject* context, int timeoutMs)
{
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
        // deleteLater and not delete, because the watcher is still emitting finished while this
        // runs.
        watcher->deleteLater();
        if (done)
            done(watcher->reply());
    });
}

BluezReply logFailure(std::string what)
{
    return [what = std::move(what)](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            say("Bluetooth " + what + " failed: " + describe(QDBusError(reply)));
    };
}

} // namespace dotwren
