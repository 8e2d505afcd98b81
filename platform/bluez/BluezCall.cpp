#include "platform/bluez/BluezCall.h"

#include "core/base/Log.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>

namespace dotwren {

QDBusMessage bluezMessage(const QString& path, const char* interface, const char* method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(bluez::service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

void callBluez(const QDBusMessage& message, BluezReply done, QObject* context, int timeoutMs)
{
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        if (done)
            done(watcher->reply());
    });
}

// Qt's own way of waiting with the event loop turning (QDBus::BlockWithGui) can miss a quick reply
// on a thread other than the main one, and then never returns; a watcher never misses it.
QDBusMessage callBluezAndWait(const QDBusMessage& message, BluezWait wait, int timeoutMs)
{
    if (wait == BluezWait::blocked)
        return QDBusConnection::systemBus().call(message, QDBus::Block, timeoutMs);
    QEventLoop loop;
    QDBusMessage reply;
    callBluez(
        message,
        [&](const QDBusMessage& answer) {
            reply = answer;
            loop.quit();
        },
        nullptr, timeoutMs);
    loop.exec();
    return reply;
}

BluezReply logFailure(std::string what)
{
    return [what = std::move(what)](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage)
            say("Bluetooth " + what + " failed: " + describe(QDBusError(reply)));
    };
}

} // namespace dotwren
