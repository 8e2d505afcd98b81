/*
 * Exports one object on a bus connection named after its service. The object is made and
 * registered on the queue's thread, and only then is the well-known name taken, so a caller who
 * finds the name also finds the object.
 */
#include "tests/support/FakeBusObject.h"

#include <stdexcept>

namespace dotwren::test {

FakeBusObject::FakeBusObject(const std::string& busAddress, const QString& service, const QString& path,
    const std::function<QObject*()>& make, QDBusConnection::RegisterOptions options)
    : m_service(service)
    , m_path(path)
    // Named after the service, so that each fake has a connection of its own.
    , m_bus(QDBusConnection::connectToBus(QString::fromStdString(busAddress), "fake " + service))
    , m_queue("fake.bus")
{
    m_queue.sync([&] {
        m_object = make();
        m_bus.registerObject(m_path, m_object, options);
    });
    if (!m_bus.registerService(m_service))
        throw std::runtime_error("cannot own " + m_service.toStdString());
}

FakeBusObject::~FakeBusObject()
{
    // The name goes before the object, and the object is deleted on the thread that made it.
    m_bus.unregisterService(m_service);
    m_queue.sync([this] {
        m_bus.unregisterObject(m_path);
        delete m_object;
    });
    QDBusConnection::disconnectFromBus(m_bus.name());
}

} // namespace dotwren::test
