#pragma once

#include <QDBusMessage>
#include <QVariantList>

#include <functional>
#include <string>

class QObject;

namespace dotwren {

using BluezReply = std::function<void(const QDBusMessage&)>;

// A method call to org.bluez.
QDBusMessage bluezMessage(const QString& path, const char* interface, const char* method,
                          const QVariantList& arguments = {});

// Sends the call on the system bus from the calling thread. Its reply reaches done on that thread's
// event loop; with a context object, only while the context lives.
void callBluez(const QDBusMessage& message, BluezReply done = {}, QObject* context = nullptr, int timeoutMs = -1);

// A reply handler for calls nobody waits for, so that their failures still reach the log.
BluezReply logFailure(std::string what);

} // namespace dotwren
