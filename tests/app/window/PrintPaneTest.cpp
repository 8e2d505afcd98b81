/*
 * Drives the print pane against the simulated radio and printer: which single notice shows,
 * dismissing it, scrolling, tab order, recovery buttons, the empty batch, drops, the reprint
 * question after an interrupted batch, the Return and Enter shortcuts and Stop. The fixture builds
 * one pane per test with makePane and counts calls of its file-choosing callback; helpers send
 * synthetic drag events straight to the pane and look up buttons of the open reprint question.
 * Tests that print first remember a printer, and add the simulated device to the radio only from
 * the point where printing should succeed, so earlier prints fail and leave the batch interrupted.
 */
#include "app/window/PrintPane.h"

#include "app/kit/RecoveryHook.h"
#include "app/window/batch/DropHighlight.h"
#include "app/window/batch/EmptyBatch.h"
#include "app/window/batch/LabelGrid.h"
#include "app/window/batch/PrintBar.h"
#include "jobs/server/JobServer.h"
#include "jobs/status/StatusCenter.h"
#include "links/base/TimeScale.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TabStops.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QToolButton>

namespace dotwren::test {
namespace {

// Jobs through the simulated printer take longer when the machine is loaded; the waits are bounds only.
constexpr std::chrono::seconds busyMachine(60);

class PrintPaneTest : public PrintWindowTest {
protected:
    PrintPane& makePane()
    {
        // The third argument is what the pane calls to choose files; chosen counts those calls.
        pane = new PrintPane(*model, *batch, [this] { ++chosen; });
        host(pane);
        return *pane;
    }

    // Sends a drag's entry or drop to the pane as the window system would; answers whether it was accepted.
    // (Moves go through the drag manager's current target, which only a real drag sets.)
    bool drag(QEvent::Type type, const QMimeData& data)
    {
        // A fixed point well inside the hosted pane, used for both entry and drop.
        const QPointF point(200, 200);
        if (type == QEvent::DragEnter) {
            // The entry event takes an integer point while the drop event takes a floating point
            // one, hence the conversion only here.
            QDragEnterEvent event(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(pane, &event);
            // Accepted only if the pane's handler accepted the event.
            return event.isAccepted();
        }
        QDropEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pane, &event);
        return event.isAccepted();
    }

    void leave()
    {
        // A leave event carries no data or position, so a default one is enough.
        QDragLeaveEvent event;
        QApplication::sendEvent(pane, &event);
    }

    static std::unique_ptr<QMimeData> urls(const QList<QUrl>& list)
    {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(list);
        return data;
    }

    std::vector<std::string> fileNames() const
    {
        std::vector<std::string> names;
        // Names come back in batch order, which the drop test compares against.
        for (const BatchFile& file : batch->files())
            names.push_back(file.name);
        return names;
    }

    // The button of the open reprint question with this text.
    QPushButton* questionButton(const QString& text) const
    {
        // Null when no question is open, and also when no button has that text or it is not a push
        // button.
        QMessageBox* box = pane->reprintConfirmation();
        if (!box)
            return nullptr;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return qobject_cast<QPushButton*>(button);
        return nullptr;
    }

    // Prints the batch with nobody in reach, so that it stops part way and leaves an error.
    void printIntoTheVoid()
    {
        // No device is on the radio, so the print fails part way; the wait ends once the batch
        // reports it was interrupted.
        batch->printLabels();
        ASSERT_TRUE(processUntil([&] { return batch->interrupted(); }));
        settle();
    }

    // The host window owns the pane; this pointer is only for access.
    PrintPane* pane = nullptr;
    int chosen = 0;
};

TEST_F(PrintPaneTest, OneNoticeAtMostChosenByActivityLastErrorAndInterruption)
{
    makePane();
    // An error whose recovery gives a Try Again button, and one with no recovery button at all.
    const std::optional<UserError> tryAgain = UserError::noResponse;
    const std::optional<UserError> noRecovery = UserError::phomemoUnconfirmed;
    // Rows spell out precedence: while idle an error's notice wins over the interruption's "Check
    // the paper", and any activity other than idle shows no notice at all. For example, idle with
    // Try Again and an interruption still shows the error's title and a Try Again button.
    const struct {
        Activity activity;
        std::optional<UserError> error;
        bool interrupted;
        // Empty: no notice.
        QString title;
        QString action;
        bool dismiss;
    } rows[] = {
        { Activity::idle(), std::nullopt, false, "", "", false },
        { Activity::idle(), std::nullopt, true, "Check the paper", "", false },
        { Activity::idle(), tryAgain, false, QString::fromStdString(tryAgain->title), "Try Again", true },
        { Activity::idle(), tryAgain, true, QString::fromStdString(tryAgain->title), "Try Again", true },
        { Activity::idle(), noRecovery, true, QString::fromStdString(noRecovery->title), "", true },
        { Activity::printing(2, 5, 0.4), tryAgain, true, "", "", false },
        { Activity::connecting(), std::nullopt, true, "", "", false },
        { Activity::preparing("label"), noRecovery, false, "", "", false },
        { Activity::checking(), tryAgain, false, "", "", false },
    };
    for (const auto& row : rows) {
        setLastError(row.error);
        setActivity(row.activity);
        batch->setInterrupted(row.interrupted);
        settle();
        // The activity kind appears by its number, plus markers for error and interruption, to
        // tell failing rows apart.
        const std::string context = std::to_string(int(row.activity.kind())) + (row.error ? " error" : "")
            + (row.interrupted ? " interrupted" : "");
        Notice* notice = pane->notice();
        ASSERT_EQ(notice != nullptr, !row.title.isEmpty()) << context;
        if (!notice)
            continue;
        EXPECT_EQ(notice->title(), row.title) << context;
        EXPECT_EQ(notice->actionButton() ? notice->actionButton()->text() : QString(), row.action) << context;
        EXPECT_EQ(notice->dismissButton() != nullptr, row.dismiss) << context;
        // Only the interruption notice has a fixed message of its own; every other notice shown
        // here comes from a row with an error, whose message it shows.
        if (row.title == "Check the paper")
            EXPECT_EQ(notice->message(), "The last batch stopped part way. Some labels may already be printed.");
        else
            EXPECT_EQ(notice->message().toStdString(), row.error->message);
        // Every notice sits 12 pixels from the top of the pane.
        EXPECT_EQ(notice->y(), 12) << context;
    }
}

TEST_F(PrintPaneTest, DismissClearsTheLastErrorForTheWholeApplication)
{
    makePane();
    setLastError(UserError::noResponse);
    ASSERT_TRUE(pane->notice());
    QToolButton* dismiss = pane->notice()->dismissButton();
    ASSERT_TRUE(dismiss);
    EXPECT_EQ(dismiss->toolTip(), "Dismiss");
    EXPECT_EQ(dismiss->accessibleName(), "Dismiss message");
    dismiss->click();
    settle();
    // The error is gone from the status centre as well as from this model, which is what makes it
    // application-wide.
    EXPECT_FALSE(StatusCenter::shared().snapshot().lastError);
    EXPECT_FALSE(model->lastError());
    EXPECT_EQ(pane->notice(), nullptr);
}

TEST_F(PrintPaneTest, TheGridKeepsItsPlaceWhenANoticeGoesAndStartsAtTheTopAfterClear)
{
    makePane();
    addRendered("Sheets", 12);
    auto* grid = qobject_cast<LabelGrid*>(pane->content());
    ASSERT_TRUE(grid);
    QScrollBar* bar = grid->verticalScrollBar();
    // Twelve labels make the scroll range larger than 200, so the value set next is reachable.
    ASSERT_GT(bar->maximum(), 200);
    bar->setValue(200);
    setLastError(UserError::noResponse);
    ASSERT_TRUE(pane->notice());
    // From the keyboard: the focus sits on the button that goes with the notice.
    pane->window()->activateWindow();
    // Focus then Space takes the keyboard path to dismissing instead of a mouse click.
    pane->notice()->dismissButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pane->notice()->dismissButton(), Qt::Key_Space);
    settle();
    ASSERT_EQ(pane->notice(), nullptr);
    // The notice above the grid is gone, yet the grid stays scrolled at 200.
    EXPECT_EQ(bar->value(), 200);

    batch->clear();
    settle();
    addRendered("Again", 12);
    // After clearing and adding again the same grid object is reused, but it starts again at the
    // top.
    EXPECT_EQ(pane->content(), grid);
    EXPECT_EQ(bar->value(), 0);
}

// The notice is read above the labels, so Tab reaches its buttons before them, right after what comes
// before the pane (the sidebar in the window).
TEST_F(PrintPaneTest, TheNoticeComesFirstInTabOrderWhereItIsRead)
{
    rememberPrinter();
    model->refresh();
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->addWidget(new QPushButton("Sidebar"));
    pane = new PrintPane(*model, *batch, [] {});
    row->addWidget(pane);
    window.resize(detailSize + QSize(200, 0));
    window.show();
    addRendered("Two", 2);
    // The pane's own tab stops when no notice shows; every expectation below starts with the
    // sidebar and ends with these.
    const QStringList rest { "Labels · list", "Label size · combo box", "1 copy · spin box · 1 copy of each label",
        "Print 2 Labels · button" };
    EXPECT_EQ(spokenTabStops(&window), QStringList { "Sidebar · button" } + rest);
    setLastError(UserError::noResponse);
    ASSERT_TRUE(pane->notice());
    EXPECT_EQ(spokenTabStops(&window),
        QStringList({ "Sidebar · button", "Try Again · button", "Dismiss message · button" }) + rest);
    // A different error swaps the action button's title in the same tab position.
    setLastError(UserError::bluetoothOff);
    EXPECT_EQ(spokenTabStops(&window),
        QStringList({ "Sidebar · button", "Open Bluetooth Settings… · button", "Dismiss message · button" }) + rest);
    setLastError(std::nullopt);
    EXPECT_EQ(spokenTabStops(&window), QStringList { "Sidebar · button" } + rest);
}

TEST_F(PrintPaneTest, TheRecoveryButtonHandsTheErrorsRecoveryToTheDispatcher)
{
    std::vector<Recovery::Value> handed;
    // The hook records each recovery instead of carrying it out; it is emptied again once the
    // clicks are done so later tests are not affected.
    setRecoveryHook([&](Recovery recovery) { handed.push_back(recovery); });
    makePane();
    for (const UserError& error : { UserError::noResponse, UserError::bluetoothOff, UserError::notAPrinter }) {
        setLastError(error);
        ASSERT_TRUE(pane->notice() && pane->notice()->actionButton());
        // The button's text is the recovery's own button title.
        EXPECT_EQ(pane->notice()->actionButton()->text().toStdString(), *error.recovery.buttonTitle());
        pane->notice()->actionButton()->click();
    }
    setRecoveryHook({});
    EXPECT_EQ(handed,
        (std::vector<Recovery::Value> {
            Recovery::tryAgain, Recovery::openBluetoothSettings, Recovery::changePrinter }));
    // Only an administrator can mend it: the notice offers nothing to open.
    setLastError(UserError::bluetoothDenied);
    ASSERT_TRUE(pane->notice());
    EXPECT_FALSE(pane->notice()->actionButton());
}

TEST_F(PrintPaneTest, AnEmptyBatchInvitesFilesOrATestLabel)
{
    makePane();
    EXPECT_EQ(pane->content(), pane->emptyBatch());
    // With nothing in the batch the Print button has no count and is disabled.
    EXPECT_EQ(pane->bar()->printButton()->text(), "Print");
    EXPECT_FALSE(pane->bar()->printButton()->isEnabled());
    pane->emptyBatch()->addFilesButton()->click();
    EXPECT_EQ(chosen, 1);
    // The add-files button also answers the platform's standard Open shortcut.
    EXPECT_EQ(pane->emptyBatch()->addFilesButton()->shortcut(), QKeySequence(QKeySequence::Open));

    pane->emptyBatch()->testLabelButton()->click();
    settle();
    ASSERT_EQ(fileNames(), std::vector<std::string> { "Test label" });
    EXPECT_EQ(pane->content(), pane->grid());
}

TEST_F(PrintPaneTest, DropsTakeOnlyFilesOfThisComputer)
{
    makePane();
    // Local file URLs for label files that the batch can load.
    const QUrl first = labelFile("First", 1);
    const QUrl second = labelFile("Second", 1);
    const struct {
        const char* what;
        std::function<std::unique_ptr<QMimeData>()> data;
        bool accepted;
        std::vector<std::string> added;
    } rows[] = {
        { "text",
            [] {
                auto data = std::make_unique<QMimeData>();
                data->setText("label.pdf");
                return data;
            },
            false, {} },
        { "a browser image",
            [] {
                auto data = std::make_unique<QMimeData>();
                data->setImageData(QImage(4, 4, QImage::Format_RGB32));
                // An image dragged from a browser comes with a remote URL only, so it is refused.
                data->setUrls({ QUrl("https://example.com/label.png") });
                return data;
            },
            false, {} },
        { "files",
            [&] {
                // Files are added in the order they were dropped, second before first.
                return urls({ second, first });
            },
            true, { "Second", "First" } },
        { "local and remote",
            [&] {
                // A mix is accepted, but only the local file is added.
                return urls({ QUrl("http://example.com/a.pdf"), first });
            },
            true, { "First" } },
    };
    for (const auto& row : rows) {
        // Cleared each row so the added names belong to that row alone.
        batch->clear();
        const std::unique_ptr<QMimeData> data = row.data();
        EXPECT_EQ(drag(QEvent::DragEnter, *data), row.accepted) << row.what;
        // The highlight is on after entry and, per the next checks, off again after the drop.
        EXPECT_EQ(pane->dropTargeted(), row.accepted) << row.what;
        EXPECT_EQ(drag(QEvent::Drop, *data), row.accepted) << row.what;
        EXPECT_FALSE(pane->dropTargeted()) << row.what;
        settle();
        EXPECT_EQ(fileNames(), row.added) << row.what;
    }
}

TEST_F(PrintPaneTest, TheHighlightFollowsTheDragInAndOut)
{
    makePane();
    const auto data = urls({ labelFile("Label", 1) });
    EXPECT_FALSE(pane->dropTargeted());
    drag(QEvent::DragEnter, *data);
    EXPECT_TRUE(pane->dropTargeted());
    // The highlight covers exactly the content area.
    EXPECT_EQ(pane->dropHighlight()->geometry(), pane->content()->geometry());
    leave();
    EXPECT_FALSE(pane->dropTargeted());
    drag(QEvent::DragEnter, *data);
    EXPECT_TRUE(pane->dropTargeted());
    leave();
    EXPECT_FALSE(pane->dropTargeted());
    // Entering and leaving twice adds nothing to the batch.
    EXPECT_TRUE(batch->files().empty());
}

TEST_F(PrintPaneTest, AfterAnInterruptedBatchPrintAsksFirstAndGoBackSendsNothing)
{
    rememberPrinter();
    makePane();
    addRendered("Three", 3);
    // Toggles the second label of the first file, leaving two of the three to be sent, as the next
    // test's count of two shows.
    batch->toggle(batch->files()[0].labels()[1], batch->files()[0].id);
    printIntoTheVoid();
    // The failure's error shows first; once dismissed the stopped batch shows.
    ASSERT_TRUE(pane->notice());
    // No device was on the radio, so the error is printer-not-found.
    EXPECT_EQ(pane->notice()->title().toStdString(), UserError::printerNotFound.title);
    pane->notice()->dismissButton()->click();
    settle();
    ASSERT_TRUE(pane->notice());
    EXPECT_EQ(pane->notice()->title(), "Check the paper");

    // The device is added now, so any job that started from here would reach the printer; Go Back
    // must send nothing.
    radio->addDevice(munbyn());
    pane->bar()->printButton()->click();
    QMessageBox* question = pane->reprintConfirmation();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->text(), "Check the paper first");
    EXPECT_EQ(question->informativeText(),
        "The last batch stopped part way and may have printed some labels. "
        "Printing again sends every selected label.");
    QPushButton* goBack = questionButton("Go Back");
    ASSERT_TRUE(goBack);
    // Go Back is both the default and the escape button, so Return and Escape both take the choice
    // that sends nothing.
    EXPECT_EQ(question->defaultButton(), goBack);
    EXPECT_EQ(question->escapeButton(), goBack);
    ASSERT_TRUE(questionButton("Send Selected Labels"));
    goBack->click();
    // Gives any job that wrongly started 200 milliseconds to reach the printer before counting.
    processFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(pane->reprintConfirmation());
    EXPECT_EQ(printer->labels().size(), 0u);
    EXPECT_TRUE(batch->interrupted());
}

TEST_F(PrintPaneTest, SendSelectedLabelsPrintsEverySelectedLabelAgain)
{
    rememberPrinter();
    makePane();
    addRendered("Three", 3);
    batch->toggle(batch->files()[0].labels()[1], batch->files()[0].id);
    printIntoTheVoid();

    radio->addDevice(munbyn());
    pane->print();
    QPushButton* send = questionButton("Send Selected Labels");
    ASSERT_TRUE(send);
    send->click();
    // Waits for both selected labels to arrive, the interruption to clear and the model to go
    // idle, within busyMachine.
    ASSERT_TRUE(processUntil(
        [&] { return printer->labels().size() == 2 && !batch->interrupted() && !model->busy(); }, busyMachine));
    settle();
    const std::vector<SimulatedMunbyn::Label> printed = printer->labels();
    const std::vector<MonoBitmap> included = includedLabels(*batch);
    ASSERT_EQ(included.size(), 2u);
    // The labels arrive in batch order and match the included bitmaps exactly.
    EXPECT_EQ(printed[0].bitmap, included[0]);
    EXPECT_EQ(printed[1].bitmap, included[1]);
    EXPECT_EQ(pane->notice(), nullptr);
    // Without an interruption Print sends at once.
    pane->print();
    EXPECT_FALSE(pane->reprintConfirmation());
    ASSERT_TRUE(processUntil([&] { return printer->labels().size() == 4; }, busyMachine));
}

TEST_F(PrintPaneTest, ReturnAndEnterPressThePrintButtonOnlyWhenItIsEnabled)
{
    rememberPrinter();
    makePane();
    // With the batch marked interrupted, a working Print opens the question, which makes a press
    // visible to the test.
    batch->setInterrupted(true);
    QList<QShortcut*> keys = pane->findChildren<QShortcut*>();
    QList<QKeySequence> sequences;
    for (QShortcut* shortcut : keys)
        sequences << shortcut->key();
    ASSERT_TRUE(sequences.contains(QKeySequence(Qt::Key_Return)));
    ASSERT_TRUE(sequences.contains(QKeySequence(Qt::Key_Enter)));

    // Nothing to print: the button is disabled and Return does nothing.
    emit keys.first()->activated();
    EXPECT_FALSE(pane->reprintConfirmation());

    addRendered("One", 1);
    emit keys.last()->activated();
    // Once a label is in the batch, the same kind of shortcut opens the reprint question.
    ASSERT_TRUE(pane->reprintConfirmation());
    EXPECT_EQ(pane->reprintConfirmation()->text(), "Check the paper first");
}

TEST_F(PrintPaneTest, StopCancelsWhicheverJobRunsAlsoOneFromThePrintQueue)
{
    // Slow enough that the job is still sending when Stop is pressed.
    setTimeScale(0.1);
    radio->addDevice(munbyn());
    rememberPrinter();
    makePane();
    // The server takes a port the system chooses, which its log line names.
    const StderrCapture serverLog;
    // Port 0 lets the system pick the port, which is read back from the server's log line.
    JobServer(0, Options {}).start();
    ASSERT_TRUE(serverLog.waitFor("] " + listeningLead)) << serverLog.text();
    const std::uint16_t port = listenedPorts(serverLog.text()).front();
    const struct {
        const char* source;
        std::function<void()> start;
    } rows[] = {
        { "the batch",
            [&] {
                addRendered("Four", 4);
                batch->printLabels();
            } },
        { "the print queue", [&] { sendJob(port, labelPdf(4)); } },
    };
    for (const auto& row : rows) {
        const std::size_t before = printer->labels().size();
        row.start();
        // Stop is pressed only once the job is actually printing.
        ASSERT_TRUE(processUntil([&] { return model->activity().kind() == Activity::Kind::printing; }, busyMachine))
            << row.source;
        settle();
        QPushButton* stop = pane->bar()->stopButton();
        ASSERT_TRUE(stop->isVisibleTo(pane)) << row.source;
        // No notice shows while printing.
        EXPECT_EQ(pane->notice(), nullptr) << row.source;
        stop->click();
        ASSERT_TRUE(processUntil([&] { return !model->busy(); }, busyMachine)) << row.source;
        // Labels only accumulate, so the difference counts this job's labels; fewer than four
        // means Stop cut it short.
        EXPECT_LT(printer->labels().size() - before, 4u) << row.source;
        EXPECT_EQ(StatusCenter::shared().snapshot().event, "Printing cancelled") << row.source;
        batch->clear();
    }
}

} // namespace
} // namespace dotwren::test
