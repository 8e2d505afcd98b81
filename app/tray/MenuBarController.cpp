/*
 * Runs the tray status icon and its menu. The constructor rebuilds the menu each time it is about
 * to show, listens to StatusCenter through a guarded pointer, and creates the tray item only when
 * TrayWatch calls back. Each status change works out an icon state, and the tray gets a new icon
 * only when that state differs from the last one shown. The menu's first entry is a header widget
 * action that is kept across rebuilds. Everything after it is built into a throwaway menu and
 * merged in by refreshMenu. Commands forward to the print-window and assistant links, which may be
 * unset, so each one checks its callback first.
 */
#include "app/tray/MenuBarController.h"

#include "app/actions/PrinterActions.h"
#include "app/kit/Colors.h"
#include "app/kit/KeyEquivalents.h"
#include "app/kit/PrintWindowLink.h"
#include "app/kit/RecoveryHook.h"
#include "app/kit/Termination.h"
#include "app/kit/UiFont.h"
#include "app/tray/HeaderView.h"
#include "app/tray/LabelSizeMenu.h"
#include "app/tray/MenuRefresh.h"
#include "app/tray/MenuText.h"
#include "app/tray/OpenFailedAlerts.h"
#include "app/tray/TraySymbols.h"
#include "app/tray/TrayWatch.h"
#include "app/wizard/AssistantLink.h"
#include "core/base/Background.h"
#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "core/base/Version.h"
#include "core/base/XdgFolders.h"
#include "core/settings/LabelSizeText.h"
#include "core/settings/Settings.h"
#include "jobs/status/JobControl.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/DesktopLauncher.h"
#include "jobs/system/Setup.h"
#include "jobs/system/SystemSettings.h"

#include <QActionEvent>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidgetAction>

#include <functional>

namespace dotwren {

namespace {

// Set at build time; when an address is empty, its Help item is disabled and openAddress ignores
// it.
const QString websiteAddress = QStringLiteral(DOTWREN_WEBSITE_URL);
const QString supportAddress = QStringLiteral(DOTWREN_SUPPORT_URL);

// The opener may wait a moment to see whether a handler took the address, so it runs off the main
// thread; when nothing opened it, `tell` runs on the main thread.
void openOrTell(const QString& address, std::function<void()> tell)
{
    const std::shared_ptr<DesktopLauncher> launcher = desktopLauncher();
    // With no launcher, nothing is opened and no alert is shown either.
    if (!launcher)
        return;
    // The lambda owns the launcher and a std::string copy of the address, so both outlive this
    // call while the opener runs.
    runInBackground("dotwren.open", [launcher, address = address.toStdString(), tell = std::move(tell)] {
        if (launcher->openUrl(address))
            return;
        say("Nothing opened " + address);
        runOnMain(tell);
    });
}

void openAddress(const QString& address)
{
    // An empty address does nothing at all, not even an alert.
    if (!address.isEmpty())
        openOrTell(address, [address] { showPageNotOpenedAlert(address); });
}

std::optional<QString> textData(const QAction* item)
{
    // Returns nullopt unless the item exists and its data holds a QString, for example an item
    // with int data or no data.
    if (!item || item->data().typeId() != QMetaType::QString)
        return std::nullopt;
    return item->data().toString();
}

// The secondary colour is partly transparent: a colour name without its alpha would draw it solid.
QString cssColor(const QColor& color)
{
    // Alpha is written as a fraction with three decimals, so an alpha of 128 becomes 0.502.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

QString creditsText()
{
    const QFont credits = uiFont(11);
    // The paragraph takes its pixel size from uiFont(11) and its colour from the current palette's
    // secondary colour, so it follows the theme.
    return QStringLiteral("<p style=\"font-size:%1px; color:%2;\">Prints Bluetooth labels with MUNBYN and "
                          "experimental Phomemo profiles.<br>Unofficial, not affiliated with either "
                          "manufacturer.</p>")
        .arg(credits.pixelSize())
        .arg(cssColor(Colors::secondary(QApplication::palette())));
}

} // namespace

// The icon cache draws every symbol through traySymbol.
MenuBarController::MenuBarController(const Options& opts, QObject* parent)
    : QObject(parent)
    , m_opts(opts)
    , m_icons(traySymbol)
{
    m_menu.setToolTipsVisible(true);
    bindKeyEquivalents(m_menu);
    // Both run on every opening, before the menu appears: the rebuild reads the status first, and
    // only then may menuWillOpen change it.
    connect(&m_menu, &QMenu::aboutToShow, this, [this] {
        menuNeedsUpdate();
        menuWillOpen();
    });
    // StatusCenter is shared and may call back after this controller is gone; the QPointer turns
    // such calls into no-ops.
    QPointer<MenuBarController> weak(this);
    StatusCenter::shared().observe([weak] {
        if (weak)
            weak->statusChanged();
    });
    // TrayWatch is parented to this controller and decides when a tray item can be made.
    new TrayWatch([this] { makeItem(); }, this);
    // The delayed pop-up does nothing unless a tray item exists by then and reports where it is.
    if (m_opts.showMenu)
        QTimer::singleShot(1000, this, &MenuBarController::popUpAtIcon);
}

MenuBarController::~MenuBarController()
{
    // The header's view belongs to its action; neither may outlive the menu that shows them.
    m_menu.clear();
    delete m_headerItem;
}

void MenuBarController::makeItem()
{
    // Each call replaces any earlier item. The menu stays owned by this controller and is only
    // lent to the tray as its context menu.
    m_item = std::make_unique<QSystemTrayIcon>();
    m_item->setContextMenu(&m_menu);
    connect(m_item.get(), &QSystemTrayIcon::activated, this, &MenuBarController::activated);
    updateIcon();
    m_item->show();
}

void MenuBarController::statusChanged()
{
    updateIcon();
    m_header.setStatus(StatusText::current());
    fitHeader();
}

void MenuBarController::updateIcon()
{
    const StatusCenter::Snapshot snapshot = StatusCenter::shared().snapshot();
    const StatusText status = StatusText::current();
    const StatusIconState state = StatusIconState::of(snapshot, status);
    // The title is worked out even without a tray item, so title() stays current. For example, a
    // percent of 37 gives " 37%" and no percent gives an empty string.
    m_title = state.percent ? QStringLiteral(" %1%").arg(*state.percent) : QString();
    if (!m_item)
        return;
    // Rebuilding an icon for an unchanged state is skipped; m_iconsHanded counts only real
    // hand-overs.
    if (state != m_shown) {
        m_item->setIcon(m_icons.icon(state));
        m_shown = state;
        ++m_iconsHanded;
    }
    // For example, a status title "Printing" at 37% gives "Dotwren · Printing 37%".
    m_item->setToolTip(QStringLiteral("Dotwren · ") + QString::fromStdString(status.title) + m_title);
}

QWidgetAction* MenuBarController::headerItem()
{
    // Made on first use; later calls return the same action, so the header keeps one identity
    // across rebuilds.
    if (!m_headerItem) {
        // Owned here, not by the menu, so that rebuilding the menu keeps it.
        m_headerItem = new QWidgetAction(this);
        m_headerView = new HeaderView(m_header);
        m_headerItem->setDefaultWidget(m_headerView);
        // Trays that show the menu themselves cannot show a view: they show this line of text.
        m_headerItem->setEnabled(false);
        fitHeader();
    }
    return m_headerItem;
}

void MenuBarController::fitHeader()
{
    // The fallback text is the spoken form of the status, with "&" doubled so that it shows
    // literally.
    headerItem()->setText(menuText(QString::fromStdString(m_header.status().spoken())));
    m_headerView->adjustSize();
    if (m_menu.isVisible()) {
        // An open menu keeps the item sizes it measured: it measures again when told the item changed.
        QActionEvent changed(QEvent::ActionChanged, m_headerItem);
        QApplication::sendEvent(&m_menu, &changed);
    }
}

// The menu is built afresh each time it opens, then kept as it is where nothing changed: a panel that
// fetched it before keeps working ids.
void MenuBarController::menuNeedsUpdate()
{
    const StatusText status = StatusText::current();
    m_header.setStatus(StatusText::current());
    // Only an empty menu gets the header. That keeps it the single first item, which refreshMenu
    // skips through kept = 1.
    if (m_menu.actions().isEmpty())
        m_menu.addAction(headerItem());
    fitHeader();
    // Scratch menu: refreshMenu either copies its item states onto the shown items or moves its
    // items across; it is destroyed when this method returns.
    QMenu fresh;
    addActionItem(fresh, status);
    fresh.addSeparator();
    addItem(fresh, QStringLiteral("Open Dotwren"), &MenuBarController::openWindow)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QAction* files = addItem(fresh, QStringLiteral("Print Files…"), &MenuBarController::printFile);
    files->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    files->setToolTip(QStringLiteral("PDFs and images, with a preview"));
    addItem(fresh, QStringLiteral("Print Test Label"), &MenuBarController::printTest)
        ->setEnabled(!StatusCenter::shared().snapshot().busy());
    fresh.addSeparator();
    addLabelItem(fresh);
    fresh.addSeparator();
    addItem(fresh, QStringLiteral("Settings…"), &MenuBarController::openSettings)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    addHelpMenu(fresh);
    addItem(fresh, QStringLiteral("Quit Dotwren"), &MenuBarController::quit)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // An open submenu is the active popup: the keys must work there too. Bound once per submenu, as it
    // is made: a key bound twice in one window does nothing.
    for (QMenu* submenu : fresh.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        bindKeyEquivalents(*submenu);
    // 1 skips the header item, which is never compared or replaced.
    refreshMenu(m_menu, fresh, 1);
}

void MenuBarController::addActionItem(QMenu& menu, const StatusText& status)
{
    // At most one action item is added. A recovery without a button title adds none.
    if (!status.action)
        return;
    switch (status.action->kind()) {
    case StatusText::Action::Kind::cancelPrinting:
        addItem(menu, QStringLiteral("Cancel Printing"), &MenuBarController::cancelPrinting);
        return;
    case StatusText::Action::Kind::finishSetup:
        addItem(menu, QStringLiteral("Finish Setup…"), &MenuBarController::openSetup);
        return;
    case StatusText::Action::Kind::recovery:
        const Recovery recovery = status.action->recoveryValue();
        const std::optional<std::string> title = recovery.buttonTitle();
        if (!title)
            return;
        QAction* item = menu.addAction(menuText(QString::fromStdString(*title)));
        // The raw value is stored rather than the Recovery. When refreshMenu keeps an older item
        // with the same text, it copies this data across, so the kept item runs the current
        // recovery.
        item->setData(QString::fromStdString(recovery.rawValue()));
        // Reads the item's data when triggered, not when the menu was built.
        connect(item, &QAction::triggered, this, [this, item] { runRecovery(item); });
        return;
    }
}

void MenuBarController::addLabelItem(QMenu& menu)
{
    const LabelSize loaded = Settings::label();
    QMenu* sizes = makeLabelSizeMenu(loaded, [this](QAction* item) { setLabel(item); });
    // Passing the current window flags keeps it a popup, since setParent would otherwise reset
    // them. It becomes a direct child of the menu, which is where refreshMenu looks for submenus
    // to move.
    sizes->setParent(&menu, sizes->windowFlags());
    sizes->setTitle(labelItemTitle(loaded));
    menu.addMenu(sizes)->setToolTip(QStringLiteral("Used for A4 and Letter pages"));
}

void MenuBarController::addHelpMenu(QMenu& menu)
{
    QMenu* help = menu.addMenu(QStringLiteral("Help"));
    help->setToolTipsVisible(true);
    addItem(*help, QStringLiteral("Setup Assistant…"), &MenuBarController::openSetup);
    // Reads the cached check, which menuWillOpen refreshes only after this rebuild. The entry
    // therefore reflects the check made at the previous opening.
    if (!Setup::printerInstalledCached())
        addItem(*help, QStringLiteral("Add Printer to System Printers…"), &MenuBarController::openAddStep);
    addItem(*help, QStringLiteral("Open Printer Settings"), &MenuBarController::openPrinters);
    addItem(*help, QStringLiteral("Show Log"), &MenuBarController::openLog);
    help->addSeparator();
    addItem(*help, QStringLiteral("Dotwren Website"), &MenuBarController::openWebsite)
        ->setEnabled(!websiteAddress.isEmpty());
    addItem(*help, QStringLiteral("Contact Support"), &MenuBarController::openSupport)
        ->setEnabled(!supportAddress.isEmpty());
    addItem(*help, QStringLiteral("About Dotwren"), &MenuBarController::about);
}

QAction* MenuBarController::addItem(QMenu& menu, const QString& text, void (MenuBarController::*action)())
{
    // Passed through menuText so that any "&" in the title shows as written.
    QAction* item = menu.addAction(menuText(text));
    connect(item, &QAction::triggered, this, action);
    return item;
}

void MenuBarController::menuWillOpen()
{
    // Updates only when there is an unseen error, so an ordinary opening does not notify status
    // observers.
    if (StatusCenter::shared().snapshot().hasUnseenError())
        StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot.errorSeen = true; });
    // The port this process listens on, whatever the setup assistant last used.
    Setup::refreshPrinterInstalled(m_opts.port);
}

void MenuBarController::activated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a plain click is handled; double and middle clicks are ignored.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // A tray that reports where the icon is shows our menu; the others show their own on a right click.
    if (m_item->geometry().isEmpty())
        openWindow();
    else
        popUpAtIcon();
}

void MenuBarController::popUpAtIcon()
{
    const QRect where = m_item ? m_item->geometry() : QRect();
    // Without an item, or when the tray gives no geometry, nothing pops up, for example the
    // delayed pop-up at start on such trays.
    if (!where.isEmpty())
        m_menu.popup(where.bottomLeft());
}

void MenuBarController::openWindow()
{
    // No print window link means nothing happens; std::nullopt asks for no particular pane.
    if (printWindowLink().show)
        printWindowLink().show(std::nullopt);
}

void MenuBarController::openSettings()
{
    if (printWindowLink().show)
        printWindowLink().show(Pane::settings);
}

void MenuBarController::printFile()
{
    if (printWindowLink().chooseFiles)
        printWindowLink().chooseFiles();
}

void MenuBarController::printTest() { PrinterActions::printTestLabel(); }

void MenuBarController::cancelPrinting() { JobControl::cancel(); }

void MenuBarController::openSetup()
{
    if (!assistantLink().show)
        return;
    // Completed setup goes to the welcome step; no saved printer goes to connecting; a saved
    // printer goes to adding it to the system, unless the cached check already finds it installed.
    if (Setup::isComplete())
        assistantLink().show(WizardStep::welcome);
    else if (!Settings::printerID())
        assistantLink().show(WizardStep::connect);
    else
        assistantLink().show(Setup::printerInstalledCached() ? WizardStep::welcome : WizardStep::add);
}

void MenuBarController::openAddStep()
{
    if (assistantLink().show)
        assistantLink().show(WizardStep::add);
}

void MenuBarController::runRecovery(const QAction* item)
{
    const std::optional<QString> raw = textData(item);
    if (!raw)
        return;
    // Data that does not parse as a recovery is ignored. The qualified name reaches the free
    // function, which this member hides.
    if (const std::optional<Recovery> recovery = Recovery::fromRawValue(raw->toStdString()))
        dotwren::runRecovery(*recovery);
}

void MenuBarController::setLabel(const QAction* item)
{
    const std::optional<QString> name = textData(item);
    if (!name)
        return;
    const std::optional<LabelSize> size = parseSize(name->toStdString());
    if (!size)
        return;
    // Saved first so that syncing the default page size and refreshing the print window both read
    // the new size.
    Settings::setLabel(*size);
    Setup::syncDefaultPageSize();
    if (printWindowLink().refreshSettings)
        printWindowLink().refreshSettings();
}

void MenuBarController::openPrinters() { SystemSettings::openPrinters(); }

void MenuBarController::openLog()
{
    // Without a log file the log goes to a terminal; its folder is the next best place to look.
    const QFileInfo log(QString::fromStdString(logFilePath()));
    // For example, when no log file exists, the folder it would be written to is opened instead.
    const QString shown = log.exists() ? log.absoluteFilePath() : log.absolutePath();
    // Opened as a file URL. If nothing handles it, the alert names the local path.
    openOrTell(QUrl::fromLocalFile(shown).toString(), [shown] { showLogNotOpenedAlert(shown); });
}

void MenuBarController::openWebsite() { openAddress(websiteAddress); }

void MenuBarController::openSupport() { openAddress(supportAddress); }

void MenuBarController::about()
{
    // Built from data and size, so the version needs no terminating null.
    const QString text = QStringLiteral("<p><b>Dotwren</b><br>Version %1</p>")
                             .arg(QString::fromUtf8(appVersion.data(), qsizetype(appVersion.size())))
        + creditsText();
    // With no parent it appears as its own window, since the tray has none.
    QMessageBox::about(nullptr, QStringLiteral("About Dotwren"), text);
}

void MenuBarController::quit() { requestTermination(); }

void MenuBarController::checkConnection() { PrinterActions::checkConnection(); }

} // namespace dotwren
