/*
 * Exports a StatusNotifierWatcher object on the given bus through FakeBusObject. Its server object
 * forwards property reads to the owning watcher and appends item registrations to the watcher's
 * list. Registrations are stored under m_lock and signalled on m_changed, which waitForItem waits
 * on. registerHost sets the host flag, then emits the signal that clients listen for.
 */
#include "tests/support/FakeStatusNotifierWatcher.h"

#include <QDBusContext>
#include <QDBusMessage>

#include <chrono>

namespace dotwren::test {

// The exported object; it lives on the fake watcher's thread.
class StatusNotifierWatcherServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    explicit StatusNotifierWatcherServer(FakeStatusNotifierWatcher& owner)
        : m_owner(owner)
    {
    }

    // Property reads go through the owner, so a later registerHost is seen by clients.
    bool hostRegistered() const { return m_owner.hostRegistered(); }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_owner.items(); }

public slots:
    // Items name their bus name, or only their object path, in which case the caller is the item.
    void RegisterStatusNotifierItem(const QString& item)
    {
        // message() comes from QDBusContext and is valid only within a slot called over D-Bus. For
        // an argument such as "/StatusNotifierItem", the caller's unique bus name is recorded
        // instead of the path.
        m_owner.record(item.startsWith('/') ? message().service() : item);
    }

    // Host registrations are accepted and ignored; only the constructor and registerHost set the
    // flag.
    void RegisterStatusNotifierHost(const QString&) { }

private:
    FakeStatusNotifierWatcher& m_owner;
};

// m_hostRegistered is declared before m_object, so it is initialised before the server can read
// it.
FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const std::string& busAddress, Host host)
    : m_hostRegistered(host == Host::registered)
    , m_object(
          busAddress, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
          [this] { return new StatusNotifierWatcherServer(*this); },
          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
{
}

void FakeStatusNotifierWatcher::registerHost()
{
    // The flag is set before the signal goes out, so a client that reacts to the signal reads
    // true.
    m_hostRegistered = true;
    m_object.bus().send(QDBusMessage::createSignal(
        "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", "StatusNotifierHostRegistered"));
}

QString FakeStatusNotifierWatcher::waitForItem() const
{
    std::unique_lock guard(m_lock);
    m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return !m_items.isEmpty(); });
    // On timeout, value(0) yields an empty QString.
    return m_items.value(0);
}

void FakeStatusNotifierWatcher::record(const QString& item)
{
    std::lock_guard guard(m_lock);
    m_items << item;
    m_changed.notify_all();
}

QStringList FakeStatusNotifierWatcher::items() const
{
    std::lock_guard guard(m_lock);
    return m_items;
}

} // namespace dotwren::test

#include "FakeStatusNotifierWatcher.moc"
