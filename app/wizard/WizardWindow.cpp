/*
 * Runs the setup assistant's top-level window over the process-wide WizardModel. The constructor
 * wires the model's signals and the status hub so that the window resizes, comes forward and
 * refreshes. show() moves the model first, builds a window only when none is open, then raises it.
 * build() hosts a WizardView in a self-deleting window and sets the model's onFinish. Closing runs
 * windowWillClose, which records the dismissal and drops the window, so the next show() builds a
 * new window on the same model.
 */
#include "app/wizard/WizardWindow.h"

#include "app/kit/AccessibleRenewal.h"
#include "app/kit/KeyEquivalents.h"
#include "app/kit/WindowFront.h"
#include "app/wizard/WizardView.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace dotwren {

namespace {

// The width never changes; only the height follows the printer model, through heightFor.
constexpr int windowWidth = 560;
// build() gives the window this object name, and windowFactory matches on it.
const char* const windowName = "setupWindow";

// A plain top-level widget reads as a filler; the assistant is announced as the window it is.
QAccessibleInterface* windowFactory(const QString& className, QObject* object)
{
    // Any other class or object yields nullptr, which leaves that object to Qt's other
    // accessibility factories.
    if (className == QLatin1String("QWidget") && object && object->objectName() == QLatin1String(windowName))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

WizardWindow& WizardWindow::shared()
{
    // Created on the first call and never deleted, so it is never destroyed at exit.
    static WizardWindow* const window = new WizardWindow;
    return *window;
}

WizardWindow::WizardWindow()
{
    connect(&m_model, &WizardModel::profileSelected, this, &WizardWindow::fitTo);
    // With no open window the request does nothing; it neither builds nor opens one.
    connect(&m_model, &WizardModel::activationRequested, this, [this] {
        if (m_window)
            bringToFront(*m_window);
    });
    // Whether the printer model may change depends on the printing side's activity too.
    StatusCenter::shared().observe([this] {
        // m_view is a QPointer, so once the closed window has deleted the view it reads null and
        // the observer skips it.
        if (m_view)
            m_view->requestRefresh();
    });
}

int WizardWindow::heightFor(PrinterProfile profile) { return profile.usesClassic() ? 560 : 470; }

void WizardWindow::fitTo(PrinterProfile profile)
{
    if (m_window)
        m_window->setFixedSize(windowWidth, heightFor(profile));
}

void WizardWindow::show(std::optional<WizardStep> step)
{
    // The model moves before any build, so a freshly built view shows the requested step from its
    // first paint.
    if (step)
        m_model.go(*step);
    if (!m_window)
        build();
    bringToFrontTwice(*this, [this]() -> QWidget* { return m_window; });
}

void WizardWindow::build()
{
    // The static initialiser installs the factory once per process, although build runs again on
    // each reopen.
    static const bool installed = (QAccessible::installFactory(windowFactory), true);
    (void)installed;
    auto* window
        = new QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(windowName);
    renewAccessible(window);
    // Deleting on close also deletes the WizardView child, which turns m_window and m_view null.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle("Dotwren Setup");
    bindKeyEquivalents(*window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new WizardView(m_model);
    layout->addWidget(m_view);
    // Uses the current profile's height; later profile changes resize the window through fitTo.
    window->setFixedSize(windowWidth, heightFor(m_model.profile()));
    // Centres the window in the primary screen's available area. With no primary screen, it stays
    // where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    whenClosing(*window, [this] { windowWillClose(); });
    m_window = window;
    // The QPointer guard makes the callback do nothing once the controller is gone. The window
    // closes before finished is emitted.
    m_model.onFinish = [controller = QPointer<WizardWindow>(this)] {
        if (!controller)
            return;
        if (controller->m_window)
            controller->m_window->close();
        emit controller->finished();
    };
}

void WizardWindow::windowWillClose()
{
    m_model.searchCancelled = true;
    // Closing before setup is finished marks it dismissed. Once setup is finished, the flag is
    // left as it is.
    if (!Settings::setupFinished())
        Settings::setSetupDismissed(true);
    // Cleared here as well, so isOpen() turns false right away rather than when the widget is
    // deleted.
    m_window = nullptr;
    // Every status observer looks again, now that the assistant is gone.
    StatusCenter::shared().update([](StatusCenter::Snapshot&) {});
}

} // namespace dotwren
