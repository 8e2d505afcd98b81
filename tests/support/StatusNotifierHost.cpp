#include "tests/support/StatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDateTime>

namespace dotwren::test {

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");
const QString menuInterface = QStringLiteral("com.canonical.dbusmenu");

QDBusMessage call(const QString& service, const QString& path, const QString& interface, const QString& method,
    const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message);
}

QVariant property(const QString& service, const QString& name)
{
    const QDBusMessage reply
        = call(service, itemPath, "org.freedesktop.DBus.Properties", "Get", { itemInterface, name });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first().value<QDBusVariant>().variant();
}

// Pixmaps travel as a(iiay): width, height and ARGB bytes each.
QList<QSize> readPixmapSizes(const QDBusArgument& argument)
{
    QList<QSize> sizes;
    argument.beginArray();
    while (!argument.atEnd()) {
        int width = 0;
        int height = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> width >> height >> bytes;
        argument.endStructure();
        if (bytes.size() == width * height * 4)
            sizes << QSize(width, height);
    }
    argument.endArray();
    return sizes;
}

// A layout node travels as (ia{sv}av), its children as variants of the same.
DBusMenuEntry readEntry(const QDBusArgument& argument)
{
    DBusMenuEntry entry;
    QVariantMap properties;
    argument.beginStructure();
    argument >> entry.id >> properties;
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        entry.children << readEntry(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    entry.label = properties.value("label").toString();
    entry.type = properties.value("type").toString();
    entry.enabled = properties.value("enabled", true).toBool();
    entry.visible = properties.value("visible", true).toBool();
    return entry;
}

} // namespace

StatusNotifierHost::StatusNotifierHost(const QString& service)
    : m_service(service)
    , m_menuPath(property(service, "Menu").value<QDBusObjectPath>().path())
{
}

QString StatusNotifierHost::toolTipTitle() const
{
    // (sa(iiay)ss): icon name, icon pixmaps, title, description.
    const QDBusArgument argument = property(m_service, "ToolTip").value<QDBusArgument>();
    QString iconName;
    QString title;
    QString description;
    argument.beginStructure();
    argument >> iconName;
    readPixmapSizes(argument);
    argument >> title >> description;
    argument.endStructure();
    return title;
}

QList<QSize> StatusNotifierHost::iconPixmapSizes() const
{
    return readPixmapSizes(property(m_service, "IconPixmap").value<QDBusArgument>());
}

void StatusNotifierHost::activate() const { call(m_service, itemPath, itemInterface, "Activate", { 0, 0 }); }

void StatusNotifierHost::aboutToShow(int id) const
{
    call(m_service, m_menuPath, menuInterface, "AboutToShow", { id });
}

DBusMenuEntry StatusNotifierHost::layout() const
{
    const QDBusMessage reply = call(m_service, m_menuPath, menuInterface, "GetLayout", { 0, -1, QStringList() });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    return readEntry(reply.arguments().at(1).value<QDBusArgument>());
}

void StatusNotifierHost::click(int id) const
{
    call(m_service, m_menuPath, menuInterface, "Event",
        { id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)),
            static_cast<uint>(QDateTime::currentSecsSinceEpoch()) });
}

} // namespace dotwren::test
