#pragma once

#include <QDBusMessage>
#include <QVariantList>

#include <functional>
#include <string>

class QObject;

namespace dotwren {

using BluezReply = std::function<void(const QDBusMessage&)>;

// A method call to org.bluez.
QDBusMessage bluezMessage(
    const QString& path, const char* interface, const char* method, const QVariantList& arguments = {});

// Sends the call on the system bus from the calling thread. Its reply reaches done on that thread's
// event loop; with a context object, only while the context lives. No call waits for ever: without a
// time-out it gets Qt's 25 seconds, and on a system bus that is not connected the reply is an error.
void callBluez(const QDBusMessage& message, BluezReply done = {}, QObject* context = nullptr, int timeoutMs = -1);

// How a caller waits for a reply: blocked outright, or turning its thread's event loop meanwhile, so
// that calls BlueZ makes to our objects on that thread are answered and its callbacks keep flowing.
enum class BluezWait { blocked, turningLoop };

QDBusMessage callBluezAndWait(const QDBusMessage& message, BluezWait wait, int timeoutMs = -1);

// A reply handler for calls nobody waits for, so that their failures still reach the log.
BluezReply logFailure(std::string what);

} // namespace dotwren
