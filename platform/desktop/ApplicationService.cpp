#include "platform/desktop/ApplicationService.h"

#include "core/base/Version.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFileInfo>

namespace dotwren {

namespace {

constexpr char interfaceName[] = "org.freedesktop.Application";
// A running instance answers from its event loop at once; one that does not is hung.
constexpr int handOverTimeoutMs = 3000;
// The owner can end between our failed claim and our call; then the name is free to claim again.
constexpr int claimAttempts = 3;

QString serviceName() { return QString::fromUtf8(appId.data(), static_cast<qsizetype>(appId.size())); }

QString objectPath() { return "/" + serviceName().replace('.', '/'); }

ApplicationService*& served()
{
    static ApplicationService* service = nullptr;
    return service;
}

// The startup token the desktop gave this start, so that the running instance may raise its window.
QVariantMap platformData()
{
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert("activation-token", token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert("desktop-startup-id", id);
    return data;
}

void takePlatformData(const QVariantMap& data)
{
    if (const QString token = data.value("activation-token").toString(); !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    if (const QString id = data.value("desktop-startup-id").toString(); !id.isEmpty())
        qputenv("DESKTOP_STARTUP_ID", id.toUtf8());
}

QStringList fileUris(const std::vector<std::string>& files)
{
    QStringList uris;
    for (const std::string& file : files)
        uris << QUrl::fromLocalFile(QFileInfo(QString::fromStdString(file)).absoluteFilePath()).toString();
    return uris;
}

QDBusMessage handOverCall(const std::vector<std::string>& files)
{
    if (files.empty())
        return QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName, "Activate") << platformData();
    return QDBusMessage::createMethodCall(serviceName(), objectPath(), interfaceName, "Open")
        << fileUris(files) << platformData();
}

bool ownName(QDBusConnection& bus, ApplicationService& service)
{
    if (!bus.registerObject(objectPath(), &service, QDBusConnection::ExportAllSlots))
        return false;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        serviceName(), QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered)
        return true;
    bus.unregisterObject(objectPath());
    return false;
}

} // namespace

ApplicationService::Claim ApplicationService::claim(const std::vector<std::string>& files)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return Claim::noBus;
    auto* service = new ApplicationService;
    for (int attempt = 0; attempt < claimAttempts; ++attempt) {
        if (ownName(bus, *service)) {
            served() = service;
            return Claim::owned;
        }
        const QDBusMessage reply = bus.call(handOverCall(files), QDBus::Block, handOverTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            delete service;
            return Claim::handedOver;
        }
        if (reply.errorName() == "org.freedesktop.DBus.Error.NoReply")
            break;
    }
    delete service;
    return Claim::unanswered;
}

ApplicationService* ApplicationService::running() { return served(); }

// The caller waits for the answer and ends once it has it: the answer goes out first, and the window
// opens after, however long adding the files takes.
void ApplicationService::Activate(const QVariantMap& data)
{
    takePlatformData(data);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (onActivate)
                onActivate();
        },
        Qt::QueuedConnection);
}

void ApplicationService::Open(const QStringList& uris, const QVariantMap& data)
{
    takePlatformData(data);
    QList<QUrl> urls;
    for (const QString& uri : uris)
        urls << QUrl(uri);
    QMetaObject::invokeMethod(
        this,
        [this, urls] {
            if (onOpen)
                onOpen(urls);
        },
        Qt::QueuedConnection);
}

// The application offers no actions.
void ApplicationService::ActivateAction(const QString&, const QVariantList&, const QVariantMap&) { }

} // namespace dotwren
