/*
 * Drives the shared AppDelegate against the shared assistant and print windows. reopen chooses
 * which window to bring up, open takes URLs handed over, and quit decides whether to ask before
 * ending. These singletons outlive each row, so each test closes or sets what it relies on first.
 * askToQuit and terminate are assignable function members; the quit test replaces them with
 * lambdas that record their calls.
 */
#include "app/start/AppDelegate.h"

#include "app/window/MainWindow.h"
#include "app/wizard/WizardWindow.h"
#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/StatusSettle.h"
#include "tests/support/TempHome.h"

#include <QMainWindow>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// Both windows outlive each row; closing them and waiting gives every row the same start.
void closeWindows()
{
    if (QWidget* assistant = WizardWindow::shared().window())
        assistant->close();
    if (QMainWindow* window = MainWindow::shared().window())
        window->close();
    // The loop runs until neither window reports open, so the checks below see only this row's
    // windows.
    processUntil([] { return !WizardWindow::shared().isOpen() && !MainWindow::shared().isOpen(); });
}

TEST(AppDelegateTest, ReopenShowsThePrintWindowOnlyWhenSetUpOrAlreadyOpen)
{
    enum class Shown { assistant, printWindow };
    struct Row {
        const char* name;
        bool assistantOpen;
        bool printWindowOpen;
        bool complete;
        Shown shown;
    };
    // The rows show that an open assistant always stays in front. Otherwise the print window comes
    // up when setup is complete or the window is already open, and the assistant comes up when
    // neither holds.
    const Row rows[] = {
        { "nothing set up", false, false, false, Shown::assistant },
        { "setup complete", false, false, true, Shown::printWindow },
        { "the print window open", false, true, false, Shown::printWindow },
        { "the assistant open, setup complete", true, false, true, Shown::assistant },
        { "both open", true, true, true, Shown::assistant },
    };
    for (const Row& row : rows) {
        closeWindows();
        // Here "complete" means a forced installed flag together with a remembered printer id, set
        // as a pair.
        Setup::overrideInstalled(row.complete);
        Settings::setPrinterID(row.complete ? std::optional(Uuid::random()) : std::nullopt);
        if (row.assistantOpen)
            WizardWindow::shared().show();
        if (row.printWindowOpen)
            MainWindow::shared().show(Pane::settings);
        // A known step set before reopen lets the check below see that reopen leaves the assistant
        // where it was.
        WizardWindow::shared().model().setStep(WizardStep::labels);

        AppDelegate::shared().reopen();

        if (row.shown == Shown::assistant) {
            EXPECT_TRUE(WizardWindow::shared().isOpen()) << row.name;
            EXPECT_EQ(MainWindow::shared().isOpen(), row.printWindowOpen) << row.name;
        } else {
            EXPECT_TRUE(MainWindow::shared().isOpen()) << row.name;
            EXPECT_FALSE(WizardWindow::shared().isOpen()) << row.name;
        }
        // Neither the assistant's step nor the window's pane changes.
        EXPECT_EQ(WizardWindow::shared().model().step(), WizardStep::labels) << row.name;
        if (row.printWindowOpen) {
            EXPECT_EQ(MainWindow::shared().model().pane(), Pane::settings) << row.name;
        }
    }
}

TEST(AppDelegateTest, ReopenAddsNoFiles)
{
    Setup::overrideInstalled(true);
    Settings::setPrinterID(Uuid::random());
    const std::string file = makeTempDir("documents") + "/kept.pdf";
    writeFileBytes(file, labelPdf(1));
    MainWindow::shared().show(Pane::print, { QUrl::fromLocalFile(QString::fromStdString(file)) });
    // With the print window already showing one file, reopen brings the window up without adding
    // that file again or adding others.
    AppDelegate::shared().reopen();
    EXPECT_EQ(MainWindow::shared().model().batch().files().size(), 1u);
}

TEST(AppDelegateTest, DocumentsHandedOverOpenTheFilesInOrderOnThePrintPane)
{
    const QString folder = QString::fromStdString(makeTempDir("documents"));
    // Written b first, then a, and handed over as b then a, so the batch order follows the order
    // handed over.
    for (const char* name : { "b.pdf", "a.pdf" })
        writeFileBytes((folder + "/" + name).toStdString(), labelPdf(1));
    // Starting on the settings pane shows that open switches to the print pane.
    MainWindow::shared().model().setPane(Pane::settings);

    // URLs that are not local files are ignored; with none left, no window opens.
    AppDelegate::shared().open({ QUrl("https://example.com/label.pdf"), QUrl("mailto:someone@example.com") });
    EXPECT_FALSE(MainWindow::shared().isOpen());

    // The http URL between the two files is dropped, and the local files keep their order around
    // it.
    AppDelegate::shared().open({ QUrl::fromLocalFile(folder + "/b.pdf"), QUrl("http://localhost/a.pdf"),
        QUrl::fromLocalFile(folder + "/a.pdf") });
    ASSERT_TRUE(MainWindow::shared().isOpen());
    EXPECT_EQ(MainWindow::shared().model().pane(), Pane::print);
    const auto& files = MainWindow::shared().model().batch().files();
    ASSERT_EQ(files.size(), 2u);
    // The batch names each file without its .pdf extension.
    EXPECT_EQ(files[0].name, "b");
    EXPECT_EQ(files[1].name, "a");
}

// Stand-ins for the alert and for the end of the process record what happened.
TEST(AppDelegateTest, QuittingAsksOnlyWhileBusyAndEndsOnlyWhenConfirmed)
{
    struct Row {
        const char* name;
        Activity activity;
        bool answer;
        bool asked;
        bool ended;
    };
    // Any activity other than idle makes quit ask first; the process ends only when the answer is
    // yes or nothing was asked.
    const Row rows[] = {
        { "idle", Activity::idle(), false, false, true },
        { "checking, cancelled", Activity::checking(), false, true, false },
        { "connecting, cancelled", Activity::connecting(), false, true, false },
        { "preparing, cancelled", Activity::preparing("order"), false, true, false },
        { "printing, cancelled", Activity::printing(1, 2, 0.5), false, true, false },
        { "printing, confirmed", Activity::printing(1, 2, 0.5), true, true, true },
        { "connecting, confirmed", Activity::connecting(), true, true, true },
    };
    AppDelegate& delegate = AppDelegate::shared();
    for (const Row& row : rows) {
        updateStatus([&](StatusCenter::Snapshot& snapshot) { snapshot.activity = row.activity; });
        bool asked = false;
        bool ended = false;
        delegate.askToQuit = [&] {
            asked = true;
            return row.answer;
        };
        // terminate is what quit calls to end the process, so recording it shows the decision
        // without ending the test run.
        delegate.terminate = [&] { ended = true; };
        delegate.quit();
        EXPECT_EQ(asked, row.asked) << row.name;
        EXPECT_EQ(ended, row.ended) << row.name;
        // Nothing is cancelled before the end.
        EXPECT_EQ(StatusCenter::shared().snapshot().activity, row.activity) << row.name;
    }
}

} // namespace
} // namespace dotwren
