#include "platform/desktop/FreedesktopNotifications.h"

#include "platform/desktop/DBusNames.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>

namespace dotwren {

namespace {

namespace names = dbus::notifications;

// Activating a notification service may take a while; only the notices' own queue waits for it.
constexpr int callTimeoutMs = 10000;
// The click on the notice itself.
constexpr char defaultAction[] = "default";

QString qt(const std::string& text) { return QString::fromStdString(text); }

QDBusMessage call(const char* method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(names::service, names::path, names::interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, callTimeoutMs);
}

// The unique name of the process that owns the service now; empty while none does.
QString serviceOwner()
{
    const QDBusReply<QString> owner = QDBusConnection::sessionBus().interface()->serviceOwner(names::service);
    return owner.isValid() ? owner.value() : QString();
}

bool succeeded(const QDBusMessage& reply) { return reply.type() == QDBusMessage::ReplyMessage; }

// Servers that read markup in the body would take "&" and "<" in a message or a device name for it.
QString bodyText(const std::string& body)
{
    const QDBusMessage capabilities = call("GetCapabilities");
    QString text = qt(body);
    if (succeeded(capabilities) && capabilities.arguments().value(0).toStringList().contains("body-markup"))
        text.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;");
    return text;
}

} // namespace

FreedesktopNotifications::~FreedesktopNotifications()
{
    if (m_queue)
        m_queue->sync([this] { m_signals.clear(); });
}

bool FreedesktopNotifications::available()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusReply<bool> running = bus.interface()->isServiceRegistered(names::service);
    if (running.isValid() && running.value())
        return true;
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(names::service);
}

void FreedesktopNotifications::setCategories(std::vector<NoticeCategory> categories)
{
    std::lock_guard guard(m_registrationLock);
    m_categories.clear();
    for (NoticeCategory& category : categories)
        m_categories[category.identifier] = std::move(category.actions);
}

void FreedesktopNotifications::setResponseHandler(std::function<void(const NoticeResponse&)> handler)
{
    std::lock_guard guard(m_registrationLock);
    m_handler = std::move(handler);
}

void FreedesktopNotifications::requestAuthorization(
    std::function<void(bool granted, std::optional<std::string> error)> done)
{
    // There is no permission to ask for: a service that answers shows notices.
    queue().async([done = std::move(done)] {
        const QDBusMessage reply = call("GetCapabilities");
        if (succeeded(reply))
            return done(true, std::nullopt);
        const QString description = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        done(false, description.toStdString());
    });
}

void FreedesktopNotifications::add(const NoticeRequest& notice)
{
    queue().async([this, notice] { notify(notice); });
}

void FreedesktopNotifications::remove(const std::string& identifier)
{
    queue().async([this, identifier] { withdraw(identifier); });
}

SerialQueue& FreedesktopNotifications::queue()
{
    std::call_once(m_queueMade, [this] {
        m_queue = std::make_unique<SerialQueue>("dotwren.notify");
        m_queue->async([this] { listen(); });
    });
    return *m_queue;
}

void FreedesktopNotifications::listen()
{
    const std::pair<const char*, void (FreedesktopNotifications::*)(const QDBusMessage&)> signalHandlers[] = {
        { "ActionInvoked", &FreedesktopNotifications::actionInvoked },
        { "NotificationClosed", &FreedesktopNotifications::notificationClosed },
    };
    // From any sender: the handlers check it against the service process that gave out our ids, which
    // Qt's own tracking of the service's owner gets wrong for a moment after a restart.
    for (const auto& [name, handler] : signalHandlers) {
        auto signal = std::make_unique<DBusSignal>([this, handler](const QDBusMessage& m) { (this->*handler)(m); });
        signal->connect(QDBusConnection::sessionBus(), QString(), names::path, names::interface, name);
        m_signals.push_back(std::move(signal));
    }
}

void FreedesktopNotifications::notify(const NoticeRequest& notice)
{
    QStringList actions;
    if (notice.category) {
        std::lock_guard guard(m_registrationLock);
        for (const NoticeAction& action : m_categories[*notice.category])
            actions << qt(action.identifier) << qt(action.title);
    }
    if (notice.clickTitle)
        actions << defaultAction << qt(*notice.clickTitle);
    QVariantMap hints;
    if (notice.sound)
        hints["sound-name"] = QStringLiteral("message-new-instant");
    else
        hints["suppress-sound"] = true;

    followOwner(serviceOwner());
    const auto last = m_lastIds.find(notice.identifier);
    const std::uint32_t previous = last == m_lastIds.end() ? 0 : last->second;
    const QDBusMessage reply = call("Notify",
        { QStringLiteral("Dotwren"), previous, QStringLiteral("printer"), qt(notice.title), bodyText(notice.body),
            actions, hints, -1 });
    // As with the desktop's own notification centre, a notice the service refuses is not followed up.
    if (!succeeded(reply) || reply.arguments().isEmpty())
        return;
    followOwner(reply.service());
    const std::uint32_t id = reply.arguments().first().toUInt();
    if (previous != 0 && previous != id)
        m_userInfo.erase(previous);
    m_lastIds[notice.identifier] = id;
    m_userInfo[id] = notice.userInfo;
}

void FreedesktopNotifications::withdraw(const std::string& identifier)
{
    followOwner(serviceOwner());
    const auto last = m_lastIds.find(identifier);
    if (last == m_lastIds.end())
        return;
    const std::uint32_t id = last->second;
    m_lastIds.erase(last);
    m_userInfo.erase(id);
    call("CloseNotification", { QVariant::fromValue(id) });
}

void FreedesktopNotifications::actionInvoked(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() < 2 || message.service() != m_owner)
        return;
    // Every notice of every application is announced to all; only ours have user info here.
    const auto userInfo = m_userInfo.find(arguments[0].toUInt());
    if (userInfo == m_userInfo.end())
        return;
    std::function<void(const NoticeResponse&)> handler;
    {
        std::lock_guard guard(m_registrationLock);
        handler = m_handler;
    }
    if (handler)
        handler(NoticeResponse { arguments[1].toString().toStdString(), userInfo->second });
}

void FreedesktopNotifications::notificationClosed(const QDBusMessage& message)
{
    if (message.service() != m_owner)
        return;
    const std::uint32_t id = message.arguments().value(0).toUInt();
    m_userInfo.erase(id);
    std::erase_if(m_lastIds, [id](const auto& entry) { return entry.second == id; });
}

// A restarted or replaced service never closes our notices and may give their ids to other
// applications' notices: none of ours is replaced or answered through it any more.
void FreedesktopNotifications::followOwner(const QString& owner)
{
    if (owner == m_owner)
        return;
    m_userInfo.clear();
    m_lastIds.clear();
    m_owner = owner;
}

} // namespace dotwren
