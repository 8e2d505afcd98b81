#include "app/tray/MenuBarController.h"
#include "core/base/XdgFolders.h"
#include "jobs/system/Setup.h"
#include "tests/support/TrayMenu.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// Stands in for the desktop's opener of files and folders.
class OpenedFiles : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST(StatusMenuLinksTest, ShowLogOpensTheLogOrElseItsFolder)
{
    Setup::overrideInstalled(true);
    MenuBarController controller(Options {});
    OpenedFiles opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    const QFileInfo log(QString::fromStdString(logFilePath()));
    ASSERT_TRUE(log.absoluteFilePath().startsWith(QDir::homePath()));
    QDir().mkpath(log.absolutePath());

    openMenu(controller.menu());
    menuItem(controller.menu(), "Show Log")->trigger();
    QFile file(log.absoluteFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    menuItem(controller.menu(), "Show Log")->trigger();
    QDesktopServices::unsetUrlHandler("file");

    const QList<QUrl> expected
        = { QUrl::fromLocalFile(log.absolutePath()), QUrl::fromLocalFile(log.absoluteFilePath()) };
    EXPECT_EQ(opened.urls, expected);
}

} // namespace
} // namespace dotwren

#include "StatusMenuLinksTest.moc"
