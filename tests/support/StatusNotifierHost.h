#pragma once

#include <QList>
#include <QSize>
#include <QString>

namespace dotwren::test {

// One entry of a menu exported over com.canonical.dbusmenu, as a panel reads it.
struct DBusMenuEntry {
    int id = 0;
    // As shown, without the mnemonic's mark.
    QString label;
    QString type;
    bool enabled = true;
    bool visible = true;
    QList<DBusMenuEntry> children;
};

// What a desktop panel does with a StatusNotifierItem on the session bus: reads its properties and
// works its exported menu, with blocking calls.
class StatusNotifierHost {
public:
    explicit StatusNotifierHost(const QString& service);

    QString toolTipTitle() const;
    // The item's own name, which panels list hidden items by.
    QString title() const;
    QList<QSize> iconPixmapSizes() const;
    // A left click on the icon, which the panel hands to the application.
    void activate() const;

    // Tells the menu it is about to be shown, as panels do before they read it.
    void aboutToShow(int id) const;
    DBusMenuEntry layout() const;
    // The revision GetLayout reports with the layout.
    unsigned layoutRevision() const;
    // Clicks the item, without waiting for the application to answer.
    void click(int id) const;

private:
    QString m_service;
    QString m_menuPath;
};

} // namespace dotwren::test
