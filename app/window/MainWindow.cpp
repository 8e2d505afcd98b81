#include "app/window/MainWindow.h"

#include "app/kit/FocusSuccession.h"
#include "app/kit/KeyEquivalents.h"
#include "app/kit/Symbol.h"
#include "app/kit/WindowFront.h"
#include "app/window/DetailRoot.h"
#include "app/window/batch/FilePanel.h"
#include "app/window/sidebar/SidebarRoot.h"
#include "app/wizard/WizardModel.h"
#include "core/base/Log.h"

#include <QAction>
#include <QEvent>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <string>

namespace dotwren {

namespace {

constexpr int sidebarWidth = 220;
constexpr int detailMinimumWidth = 540;
constexpr QSize contentSize { 960, 640 };
constexpr QSize minimumContentSize { 780, 520 };
constexpr int windowIdDelayMs = 1500;
// A drag or a resize moves the window many times a second; the frame is written once it rests.
constexpr int frameSaveDelayMs = 500;

struct ToolbarItem {
    const QString& identifier;
    QString label;
    QString tooltip;
    QString symbol;
    QString description;
};

// The item's button exists once it is on the toolbar; its label and image description are what a screen
// reader says. A toolbar's buttons take no focus of their own: these take Tab, so that the keyboard
// reaches them too.
void describeButton(QToolBar& toolbar, QAction& item)
{
    if (QWidget* button = toolbar.widgetForAction(&item)) {
        button->setAccessibleName(item.text());
        button->setAccessibleDescription(item.property("accessibleDescription").toString());
        button->setFocusPolicy(Qt::TabFocus);
    }
}

// What the toolbar makes of an icon-only item: one of its own buttons, measured.
int toolbarButtonHeight(QToolBar& toolbar)
{
    QToolButton probe(&toolbar);
    probe.setAutoRaise(true);
    probe.setIconSize(toolbar.iconSize());
    probe.setToolButtonStyle(toolbar.toolButtonStyle());
    probe.setIcon(Symbol::icon("plus", toolbar.palette().color(QPalette::ButtonText)));
    return probe.sizeHint().height();
}

} // namespace

const QString MainWindow::clearItem = QStringLiteral("clear");
const QString MainWindow::addItem = QStringLiteral("addFiles");
const QString MainWindow::frameName = QStringLiteral("Dotwren");

MainWindow& MainWindow::shared()
{
    static MainWindow* const controller = new MainWindow;
    return *controller;
}

MainWindow::MainWindow()
    : m_frame(frameName)
{
    m_frameSave.setSingleShot(true);
    m_frameSave.setInterval(frameSaveDelayMs);
    connect(&m_frameSave, &QTimer::timeout, this, &MainWindow::saveFrame);
    // Each change of the two models updates the chrome once it has taken effect; made once, so they
    // outlive the window.
    connect(&m_model, &AppModel::changed, this, &MainWindow::updateChrome, Qt::QueuedConnection);
    connect(&m_model.batch(), &BatchModel::changed, this, &MainWindow::updateChrome, Qt::QueuedConnection);
}

QToolBar* MainWindow::toolbar() const { return m_window ? m_window->findChild<QToolBar*>("Dotwren") : nullptr; }

void MainWindow::show(std::optional<Pane> pane, const QList<QUrl>& urls)
{
    if (pane)
        m_model.setPane(*pane);
    if (!m_window)
        build();
    m_model.refresh();
    m_model.refreshSettings();
    if (!urls.isEmpty())
        m_model.batch().add(urls);
    updateChrome();
    bringToFrontTwice(*this, [this]() -> QWidget* { return m_window; });
}

void MainWindow::build()
{
    WizardModel& printer = WizardModel::shared();
    auto* split = new QSplitter(Qt::Horizontal);
    auto* sidebar = new SidebarRoot(m_model, m_model.batch(), printer);
    sidebar->setFixedWidth(sidebarWidth);
    auto* detail = new DetailRoot(m_model, m_model.batch(), printer, [controller = QPointer<MainWindow>(this)] {
        if (controller)
            controller->chooseFiles();
    });
    detail->setMinimumWidth(detailMinimumWidth);
    split->addWidget(sidebar);
    split->addWidget(detail);
    split->setChildrenCollapsible(false);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // The sidebar's width is fixed: its edge is a thin line, not a grip.
    split->setHandleWidth(1);
    split->handle(1)->setEnabled(false);
    split->setSizes({ sidebarWidth, contentSize.width() - sidebarWidth });

    auto* window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setCentralWidget(split);

    auto* toolbar = new QToolBar(QStringLiteral("Dotwren"));
    toolbar->setObjectName(QStringLiteral("Dotwren"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->toggleViewAction()->setVisible(false);
    // The flexible space: the batch buttons sit at the right end. As tall as one of them, it keeps the bar
    // from collapsing when they go, so the content never jumps.
    auto* space = new QWidget;
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    space->setMinimumHeight(toolbarButtonHeight(*toolbar));
    toolbar->addWidget(space);
    window->addToolBar(toolbar);
    // Ctrl+O here is the empty batch's "Add Files…"; opening the window it is pressed in would do nothing.
    bindKeyEquivalents(*window, { QKeySequence(Qt::CTRL | Qt::Key_O) });

    window->resize(contentSize);
    window->setMinimumSize(minimumContentSize);
    m_frame.restore(*window);
    window->installEventFilter(this);
    whenClosing(*window, [this] { windowWillClose(); });
    m_window = window;
}

void MainWindow::updateChrome()
{
    QToolBar* bar = toolbar();
    if (!m_window || !bar)
        return;
    const bool print = m_model.pane() == Pane::print;
    const std::optional<std::string> summary = m_model.batch().selectionSummary();
    const QString title = QString::fromStdString(print ? "Print labels" : m_model.pane().title());
    const QString subtitle = print && summary ? QString::fromStdString(*summary) : QString();
    m_window->setWindowTitle(windowTitle(title, subtitle));
    setBatchButtons(*bar, print && !m_model.batch().files().empty());
    for (QAction* item : bar->actions())
        if (item->objectName() == clearItem)
            item->setEnabled(!m_model.busy());
    emit chromeUpdated();
}

void MainWindow::setBatchButtons(QToolBar& toolbar, bool belong)
{
    const QList<QAction*> items = toolbar.actions();
    const bool present
        = std::any_of(items.begin(), items.end(), [](const QAction* item) { return item->objectName() == addItem; });
    if (belong && !present) {
        for (const QString& identifier : { clearItem, addItem })
            if (QAction* item = toolbarItem(identifier, toolbar)) {
                toolbar.addAction(item);
                describeButton(toolbar, *item);
            }
    } else if (!belong && present) {
        // Clear goes with the batch it cleared: the keyboard goes on into the pane, to the empty batch's
        // "Add Files…".
        FocusSuccession focus(&toolbar);
        focus.release();
        focus.handOver(this, [this](const FocusSuccession&) {
            auto* detail = m_window ? m_window->findChild<DetailRoot*>() : nullptr;
            return QList { detail ? FocusSuccession::firstControlIn(detail->pane()) : nullptr };
        });
        for (auto item = items.rbegin(); item != items.rend(); ++item) {
            if ((*item)->objectName() == clearItem || (*item)->objectName() == addItem) {
                toolbar.removeAction(*item);
                delete *item;
            }
        }
    }
}

QAction* MainWindow::toolbarItem(const QString& identifier, QToolBar& toolbar)
{
    static const ToolbarItem table[] = {
        { clearItem, "Clear", "Clear the batch", "trash", "Clear the batch" },
        { addItem, "Add Files", "Add PDFs and images", "plus", "Add files" },
    };
    const auto row = std::find_if(
        std::begin(table), std::end(table), [&](const ToolbarItem& item) { return item.identifier == identifier; });
    if (row == std::end(table))
        return nullptr;
    auto* item
        = new QAction(Symbol::icon(row->symbol, toolbar.palette().color(QPalette::ButtonText)), row->label, &toolbar);
    item->setObjectName(identifier);
    item->setToolTip(row->tooltip);
    if (identifier == clearItem)
        connect(item, &QAction::triggered, this, [this] { m_model.batch().clear(); });
    else
        connect(item, &QAction::triggered, this, [this] { chooseFiles(); });
    item->setProperty("accessibleDescription", row->description);
    return item;
}

QString MainWindow::windowTitle(const QString& title, const QString& subtitle)
{
    return subtitle.isEmpty() ? title : title + QStringLiteral(" — ") + subtitle;
}

void MainWindow::chooseFiles()
{
    if (!m_window || !m_window->isVisible())
        show(Pane::print);
    m_model.setPane(Pane::print);
    if (!m_window)
        return;
    if (m_panel) {
        m_panel->raise();
        m_panel->activateWindow();
        return;
    }
    auto* panel = new FilePanel(m_window);
    m_panel = panel;
    connect(panel, &QDialog::finished, this, [this, panel](int result) {
        m_panel = nullptr;
        panel->deleteLater();
        if (result == QDialog::Accepted)
            m_model.batch().add(panel->chosen());
    });
    panel->open();
}

void MainWindow::reportWindowID()
{
    QTimer::singleShot(windowIdDelayMs, this, [this] {
        if (m_window)
            say("window-id " + std::to_string(m_window->winId()));
    });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_frameSave.start();
    return false;
}

void MainWindow::saveFrame()
{
    m_frameSave.stop();
    if (m_window)
        m_frame.save(*m_window);
}

void MainWindow::windowWillClose()
{
    saveFrame();
    m_model.batch().clear();
    m_window = nullptr;
}

} // namespace dotwren
