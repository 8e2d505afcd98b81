#pragma once

#include "app/window/MainWindow.h"
#include "tests/support/PrintWindowTest.h"

#include <QStringList>

class QToolButton;

namespace dotwren::test {

// Tests of the whole print window: the process's one controller with its own models, and the simulated
// printer in reach. The window is closed after each test.
class MainWindowFixture : public PrintWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    static MainWindow& controller() { return MainWindow::shared(); }
    // Shows the window and lets it settle.
    QMainWindow& open(std::optional<Pane> pane = std::nullopt, const QList<QUrl>& urls = {});
    void closeWindow();

    // The identifiers of the toolbar's items, left to right, after the flexible space.
    static QStringList toolbarItems();
    static QToolButton* toolbarButton(const QString& identifier);
    static QString title();
};

} // namespace dotwren::test
