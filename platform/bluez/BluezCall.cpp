#include "platform/bluez/BluezCall.h"

#include "core/base/Log.h"
#include "platform/bluez/BluezBus.h"
#include "platform/bluez/BluezError.h"
#include "platform/bluez/BluezNames.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>

namespace dotwren {

namespace {

// Qt's own default, made explicit: no call to BlueZ waits for ever.
constexpr int defaultTimeoutMs = 25000;

int deadline(int timeoutMs) { return timeoutMs < 0 ? defaultTimeoutMs : timeoutMs; }

// A call on a bus that is not connected never gets its reply: it gets this error instead.
QDBusMessage notConnected(const QDBusMessage& message)
{
    return message.createErrorReply(QDBusError::Disconnected, "Not connected to the system bus");
}

} // namespace

QDBusMessage bluezMessage(const QString& path, const char* interface, const char* method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(bluez::service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

void callBluez(const QDBusMessage& message, BluezReply done, QObject* context, int timeoutMs)
{
    QDBusConnection bus = bluezBus();
    if (!bus.isConnected()) {
        const auto answer = [message, done] {
            if (done)
                done(notConnected(message));
        };
        if (context)
            QTimer::singleShot(0, context, answer);
        else
            QTimer::singleShot(0, answer);
        return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, deadline(timeoutMs)), context);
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
    QDBusConnection bus = bluezBus();
    if (!bus.isConnected())
        return notConnected(message);
    if (wait == BluezWait::blocked)
        return bus.call(message, QDBus::Block, deadline(timeoutMs));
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
