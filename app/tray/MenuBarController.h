#pragma once

#include "app/tray/HeaderModel.h"
#include "app/tray/StatusIconCache.h"
#include "app/tray/StatusIconState.h"
#include "core/settings/Options.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

class QAction;
class QWidgetAction;

namespace dotwren {

class HeaderView;

// The status icon in the desktop's tray and its menu: the status at a glance, the action that fits
// it, and the application's commands. One for the life of the process.
class MenuBarController : public QObject {
    Q_OBJECT

public:
    explicit MenuBarController(const Options& opts, QObject* parent = nullptr);
    ~MenuBarController() override;

    // The status item; none yet while it waits for a panel (TrayWatch).
    QSystemTrayIcon* item() const { return m_item.get(); }
    QMenu& menu() { return m_menu; }
    HeaderModel& header() { return m_header; }
    // The percentage shown next to the printer while a label prints (" 37%"), else empty.
    const QString& title() const { return m_title; }
    // What the icon shows; none before the first update.
    const std::optional<StatusIconState>& iconState() const { return m_shown; }
    // How many icons the tray was handed so far.
    int iconsHanded() const { return m_iconsHanded; }

    // Rebuilds the menu from the present status; runs first when the menu is about to show.
    void menuNeedsUpdate();
    // Marks the last error as seen and checks the printer queue again; runs next.
    void menuWillOpen();

    void openWindow();
    void openSettings();
    void printFile();
    void printTest();
    void cancelPrinting();
    void openSetup();
    void openAddStep();
    // The item's data is a recovery's raw value; anything else does nothing.
    void runRecovery(const QAction* item);
    // The item's data is a label size's stored name; anything else does nothing.
    void setLabel(const QAction* item);
    void openPrinters();
    void openLog();
    void openWebsite();
    void openSupport();
    void about();
    void quit();

    void checkConnection();

private:
    void makeItem();
    void updateIcon();
    void statusChanged();
    QWidgetAction* headerItem();
    void fitHeader();
    void addActionItem(QMenu& menu, const StatusText& status);
    void addHelpMenu(QMenu& menu);
    void addLabelItem(QMenu& menu);
    QAction* addItem(QMenu& menu, const QString& text, void (MenuBarController::*action)());
    void activated(QSystemTrayIcon::ActivationReason reason);
    void popUpAtIcon();

    Options m_opts;
    QMenu m_menu;
    std::unique_ptr<QSystemTrayIcon> m_item;
    HeaderModel m_header;
    QWidgetAction* m_headerItem = nullptr;
    HeaderView* m_headerView = nullptr;
    StatusIconCache m_icons;
    std::optional<StatusIconState> m_shown;
    QString m_title;
    int m_iconsHanded = 0;
};

} // namespace dotwren
