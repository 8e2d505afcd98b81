#pragma once

#include "core/base/SerialQueue.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <string>

namespace dotwren::test {

// A D-Bus object of a test's own, exported on a private bus under a well-known name, from a bus
// connection and a thread of its own, so that callers on any thread (the main one too) get answers
// while the test waits. The object is made, and deleted, on that thread.
class FakeBusObject {
public:
    FakeBusObject(const std::string& busAddress, const QString& service, const QString& path,
        const std::function<QObject*()>& make, QDBusConnection::RegisterOptions options);
    ~FakeBusObject();
    FakeBusObject(const FakeBusObject&) = delete;
    FakeBusObject& operator=(const FakeBusObject&) = delete;

    // The object's own connection, for the signals it sends.
    QDBusConnection& bus() { return m_bus; }

private:
    QString m_service;
    QString m_path;
    QDBusConnection m_bus;
    SerialQueue m_queue;
    QObject* m_object = nullptr;
};

} // namespace dotwren::test
