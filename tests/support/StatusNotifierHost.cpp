/*
 * Plays a desktop panel against one StatusNotifierItem service on the session bus. Each query is a
 * blocking D-Bus call: either a property Get on the fixed item path, or a dbusmenu call on the
 * menu path read once at construction. Replies are unpacked by hand from their D-Bus signatures,
 * pixmap arrays and nested layout nodes included. A failed or short reply yields an empty value
 * rather than an error. Only click sends without waiting for the reply.
 */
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

// Reads one property of the item interface through org.freedesktop.DBus.Properties. An error
// reply, or one without arguments, gives an invalid QVariant, which the getters turn into an empty
// string or list.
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
        // A pixmap whose byte count is not width × height × 4 is skipped, so a 16×16 icon counts
        // only with exactly 1024 bytes.
        if (bytes.size() == width * height * 4)
            sizes << QSize(width, height);
    }
    argument.endArray();
    return sizes;
}

// The label as the panel shows it: "_" marks the mnemonic, and a plain one is written twice.
QString shownLabel(QString label)
{
    // Doubled underscores are parked as \x01 so that the single ones can be removed: "Save__as
    // _file" becomes "Save\x01as file" and then "Save_as file".
    label.replace(QStringLiteral("__"), QStringLiteral("\x01")).remove(QLatin1Char('_'));
    return label.replace(QLatin1Char('\x01'), QLatin1Char('_'));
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
        // Each child arrives wrapped in a variant, so it is unwrapped to its QDBusArgument and
        // read by this same function, recursing as deep as the menu goes.
        entry.children << readEntry(child.variant().value<QDBusArgument>());
    }
    argument.endArray();
    argument.endStructure();
    entry.label = shownLabel(properties.value("label").toString());
    entry.type = properties.value("type").toString();
    // An entry without an enabled or visible property reads as enabled and visible.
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

QString StatusNotifierHost::title() const { return property(m_service, "Title").toString(); }

QString StatusNotifierHost::toolTipTitle() const
{
    // (sa(iiay)ss): icon name, icon pixmaps, title, description.
    const QDBusArgument argument = property(m_service, "ToolTip").value<QDBusArgument>();
    QString iconName;
    QString title;
    QString description;
    argument.beginStructure();
    argument >> iconName;
    // The pixmaps are read only to step past them, since the structure has to be consumed in order
    // to reach the title.
    readPixmapSizes(argument);
    argument >> title >> description;
    argument.endStructure();
    return title;
}

QList<QSize> StatusNotifierHost::iconPixmapSizes() const
{
    return readPixmapSizes(property(m_service, "IconPixmap").value<QDBusArgument>());
}

// Activate takes the click's screen coordinates; both are given as 0.
void StatusNotifierHost::activate() const { call(m_service, itemPath, itemInterface, "Activate", { 0, 0 }); }

void StatusNotifierHost::aboutToShow(int id) const
{
    call(m_service, m_menuPath, menuInterface, "AboutToShow", { id });
}

DBusMenuEntry StatusNotifierHost::layout() const
{
    // GetLayout from root id 0 with depth -1 and no property filter returns the whole tree. The
    // first reply argument is the revision and the second is the root node.
    const QDBusMessage reply = call(m_service, m_menuPath, menuInterface, "GetLayout", { 0, -1, QStringList() });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return {};
    return readEntry(reply.arguments().at(1).value<QDBusArgument>());
}

unsigned StatusNotifierHost::layoutRevision() const
{
    // Fetches the full layout again only to read the revision in the first reply argument; 0 when
    // the call fails.
    const QDBusMessage reply = call(m_service, m_menuPath, menuInterface, "GetLayout", { 0, -1, QStringList() });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    return reply.arguments().at(0).toUInt();
}

// Panels do not wait for the answer: the application answers only once the item's action has run, and
// an action that asks the user (an alert) holds it up for as long as the alert is shown.
void StatusNotifierHost::click(int id) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_menuPath, menuInterface, "Event");
    // The event data is a variant holding 0, and the timestamp is the current time in whole
    // seconds.
    message.setArguments({ id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)),
        static_cast<uint>(QDateTime::currentSecsSinceEpoch()) });
    QDBusConnection::sessionBus().send(message);
}

} // namespace dotwren::test
