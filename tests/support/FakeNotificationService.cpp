/*
 * Serves the notification methods through NotificationServer, which forwards each call to its
 * FakeNotificationService. The service keeps every record under one mutex, because the server
 * answers on the bus object's thread while tests read and wait on their own. Notify and
 * CloseNotification are recorded and GetCapabilities is counted. ActionInvoked and
 * NotificationClosed go out only when the test calls invokeAction or close.
 */
#include "tests/support/FakeNotificationService.h"

#include <QDBusMessage>

#include <chrono>

namespace dotwren::test {

namespace {

constexpr char service[] = "org.freedesktop.Notifications";
constexpr char path[] = "/org/freedesktop/Notifications";
constexpr char interface[] = "org.freedesktop.Notifications";

} // namespace

// The exported object; it lives on the fake service's thread.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationServer(FakeNotificationService& owner)
        : m_owner(owner)
    {
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout)
    {
        // The id is left at 0 here. record fills it in, and its result becomes the reply.
        return m_owner.record({ appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, 0 });
    }

    QStringList GetCapabilities() { return m_owner.capabilities(); }

    // As a server does: the notice goes, and the signal says it was closed by a call.
    void CloseNotification(uint id)
    {
        m_owner.recordClosed(id);
        // Recorded before the signal is sent, so closedByClients already holds the id when a
        // client sees NotificationClosed.
        m_owner.close(id, 3);
    }

    // QtDBus sends the out parameters as extra reply values after the returned server name.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = "Dotwren tests";
        version = "1";
        specVersion = "1.2";
        return "fake-notifications";
    }

private:
    FakeNotificationService& m_owner;
};

FakeNotificationService::FakeNotificationService(const std::string& busAddress, QStringList capabilities)
    : m_capabilities(std::move(capabilities))
    , m_object(
          busAddress, service, path, [this] { return new NotificationServer(*this); }, QDBusConnection::ExportAllSlots)
{
}

std::vector<FakeNotificationService::Notify> FakeNotificationService::notices() const
{
    std::lock_guard guard(m_lock);
    return m_notices;
}

bool FakeNotificationService::waitForNotices(size_t count) const
{
    std::unique_lock guard(m_lock);
    // Returns false if ten seconds pass with fewer notices. The notify_all in record wakes it
    // after each push.
    return m_changed.wait_for(guard, std::chrono::seconds(10), [&] { return m_notices.size() >= count; });
}

void FakeNotificationService::invokeAction(std::uint32_t id, const QString& actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, "ActionInvoked");
    signal << id << actionKey;
    m_object.bus().send(signal);
}

void FakeNotificationService::close(std::uint32_t id, std::uint32_t reason)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, interface, "NotificationClosed");
    signal << id << reason;
    m_object.bus().send(signal);
}

std::uint32_t FakeNotificationService::record(Notify notify)
{
    std::lock_guard guard(m_lock);
    // A non-zero replacesId is taken as the id without checking that it was ever handed out, and
    // m_nextId stays put. For example, Notify with replacesId 5 gets 5, and the next fresh notice
    // still gets the counter's next value.
    notify.id = notify.replacesId != 0 ? notify.replacesId : m_nextId++;
    m_notices.push_back(notify);
    m_changed.notify_all();
    return notify.id;
}

void FakeNotificationService::recordClosed(std::uint32_t id)
{
    std::lock_guard guard(m_lock);
    m_closed.push_back(id);
}

std::vector<std::uint32_t> FakeNotificationService::closedByClients() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}

QStringList FakeNotificationService::capabilities()
{
    std::lock_guard guard(m_lock);
    // Counted under the lock, since the test reads the count from its own thread.
    ++m_capabilityQueries;
    return m_capabilities;
}

int FakeNotificationService::capabilityQueries() const
{
    std::lock_guard guard(m_lock);
    return m_capabilityQueries;
}

void FakeNotificationService::setCapabilities(QStringList capabilities)
{
    std::lock_guard guard(m_lock);
    m_capabilities = std::move(capabilities);
}

} // namespace dotwren::test

#include "FakeNotificationService.moc"
