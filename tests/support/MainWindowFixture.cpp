/*
 * Sets each test up around the process's shared MainWindow controller, as the application's
 * start-up does. It keeps the application running when its last window closes, wires the windows
 * together and keeps a pointer to the model's batch. The helpers show, close and query the window
 * and its toolbar through the controller, and return empty results when there is no window or
 * toolbar.
 */
#include "tests/support/MainWindowFixture.h"

#include "app/start/AppWiring.h"

#include "tests/support/Screenshot.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QToolButton>

namespace dotwren::test {

void MainWindowFixture::SetUp()
{
    // Base setup runs first here, and base teardown runs last in TearDown.
    PrintWindowTest::SetUp();
    // As the application's start-up does: the window comes and goes while the process stays.
    QApplication::setQuitOnLastWindowClosed(false);
    // Also as it does: the assistant, the status menu and this window reach each other.
    wireWindows();
    // The pointer is taken after wiring and is refreshed before every test.
    batch = &controller().model().batch();
}

void MainWindowFixture::TearDown()
{
    // Closes the window before the base teardown, so the next test starts without one.
    closeWindow();
    PrintWindowTest::TearDown();
}

QMainWindow& MainWindowFixture::open(std::optional<Pane> pane, const QList<QUrl>& urls)
{
    controller().show(pane, urls);
    settle();
    // Dereferences the controller's window, so show must have created one.
    return *controller().window();
}

void MainWindowFixture::closeWindow()
{
    if (QMainWindow* window = controller().window())
        window->close();
    settle();
}

QStringList MainWindowFixture::toolbarItems()
{
    QStringList items;
    if (QToolBar* toolbar = controller().toolbar())
        for (const QAction* item : toolbar->actions())
            if (!item->objectName().isEmpty())
                items.append(item->objectName());
    return items;
}

QToolButton* MainWindowFixture::toolbarButton(const QString& identifier)
{
    QToolBar* toolbar = controller().toolbar();
    if (!toolbar)
        return nullptr;
    for (QAction* item : toolbar->actions())
        if (item->objectName() == identifier)
            return qobject_cast<QToolButton*>(toolbar->widgetForAction(item));
    return nullptr;
}

// An empty title when no window exists.
QString MainWindowFixture::title() { return controller().window() ? controller().window()->windowTitle() : QString(); }

} // namespace dotwren::test
