/*
 * Drives the batch print bar against a real batch model and window model, hosted at 740 by 70. The
 * tests cover the print button's title and enabled state, the fallback to a set-up button when no
 * printer is remembered, the two-way binding of the copies stepper, and the label size menu with
 * its temporary custom entry. They also cover how the bar swaps its parts and hands on the focus
 * as the activity changes, and what assistive technology hears at each tab stop. The bar's print
 * callback only bumps a counter, so a test can count print requests.
 */
#include "app/window/batch/PrintBar.h"

#include "app/window/batch/CopiesStepper.h"
#include "core/base/FileBytes.h"
#include "core/settings/Media.h"
#include "core/settings/Settings.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/RenderGate.h"
#include "tests/support/TabStops.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace dotwren::test {
namespace {

// Adds a way to build a bar on demand, so each test can first set up the printer, batch and model
// that the bar reads while it is being built.
class PrintBarTest : public PrintWindowTest {
protected:
    PrintBar& makeBar()
    {
        // The callback passed in stands for the print action, and the printed counter records each
        // time the bar runs it.
        bar = new PrintBar(*model, *batch, [this] { ++printed; });
        host(bar, QSize(740, 70));
        return *bar;
    }

    QStringList menuEntries() const
    {
        QStringList entries;
        for (int i = 0; i < bar->sizeMenu()->count(); ++i)
            entries << bar->sizeMenu()->itemText(i);
        return entries;
    }

    PrintBar* bar = nullptr;
    int printed = 0;
};

// Size keys are computed without any widget, so this test needs no fixture.
TEST(PrintBarKeyTest, TheMenuEntryMatchesWithinLessThanHalfAMillimetreBothWays)
{
    // A size matches an entry only when both sides are less than half a millimetre from it. 100.4
    // and 99.6 still give the 100 by 150 key, while 100.5, or 149.5 on the other side, falls
    // through to custom.
    const struct {
        LabelSize size;
        QString key;
    } rows[] = {
        { { 100, 150 }, "w283h425" },
        { { 100.4, 150.4 }, "w283h425" },
        { { 99.6, 149.6 }, "w283h425" },
        { { 100.5, 150 }, "custom" },
        { { 100, 149.5 }, "custom" },
        { { 101.6, 152.4 }, "w288h432" },
        { { 62, 29 }, "custom" },
        { { 40, 30 }, "w113h85" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(PrintBar::currentKey(row.size), row.key) << row.size.w << " x " << row.size.h;
}

TEST_F(PrintBarTest, PrintButtonTitleAndStateFollowPagesCopiesRenderingAndPrinter)
{
    // This batch holds one document's render back, so that the bar is made while it renders.
    const QUrl held = labelFile("Held", 1);
    const std::vector<std::uint8_t> heldBytes = readFileBytes(held.toLocalFile().toStdString());
    // The gate is built from the held file's bytes and gives the batch a renderer that keeps that
    // file's render back until the gate is opened.
    RenderGate gate(QByteArray(reinterpret_cast<const char*>(heldBytes.data()), qsizetype(heldBytes.size())));
    BatchModel heldBatch(nullptr, gate.renderer());
    // The guard is declared after heldBatch, so it runs first at scope exit, and a render still
    // held is let through before heldBatch is destroyed.
    const auto opened = qScopeGuard([&] { gate.open(); });
    // The fixture's batch pointer now points at the gated batch, so addRendered, makeBar and the
    // rows below all use it.
    batch = &heldBatch;
    addRendered("Three", 3);
    // The title counts pages left in times copies: 3 × 2 gives 6, and (3 − 2) × 1 gives the
    // singular "1 Label". With every page left out the title drops the count and the button is
    // disabled. While a render is pending the count stays but the button is disabled. With no
    // printer the set-up button replaces the print button.
    const struct {
        int leftOut;
        int copies;
        bool rendering;
        bool printer;
        QString title;
        bool enabled;
    } rows[] = {
        { 0, 1, false, true, "Print 3 Labels", true },
        { 0, 2, false, true, "Print 6 Labels", true },
        { 2, 1, false, true, "Print 1 Label", true },
        { 3, 1, false, true, "Print", false },
        { 3, 5, false, true, "Print", false },
        { 0, 1, true, true, "Print 3 Labels", false },
        { 0, 1, false, false, "", false },
    };
    for (const auto& row : rows) {
        // Each row starts from an empty batch and a forgotten printer, so no state carries over
        // from the previous row.
        batch->clear();
        Settings::setPrinterID(std::nullopt);
        if (row.printer)
            rememberPrinter();
        addRendered("Three", 3);
        // Leaving out the first N labels of the only file leaves 3 − N pages to print.
        for (int page = 0; page < row.leftOut; ++page)
            batch->toggle(batch->files()[0].labels()[page], batch->files()[0].id);
        batch->setCopies(row.copies);
        if (row.rendering)
            batch->add({ held });
        // The model is refreshed before the bar is built, so the new bar reads this row's printer
        // and batch.
        model->refresh();
        makeBar();
        const QString context = QString("left out %1, copies %2, rendering %3, printer %4")
                                    .arg(row.leftOut)
                                    .arg(row.copies)
                                    .arg(row.rendering)
                                    .arg(row.printer);
        EXPECT_EQ(bar->printButton()->isVisibleTo(bar), row.printer) << context.toStdString();
        EXPECT_EQ(bar->setUpButton()->isVisibleTo(bar), !row.printer) << context.toStdString();
        if (row.printer) {
            EXPECT_EQ(bar->printButton()->text(), row.title) << context.toStdString();
            EXPECT_EQ(bar->printButton()->isEnabled(), row.enabled) << context.toStdString();
        }
        EXPECT_EQ(bar->copies()->value(), row.copies);
        // The held render is released and awaited before the next row clears the batch, so no
        // render from this row is left running.
        if (row.rendering) {
            gate.open();
            ASSERT_TRUE(waitUntilRendered(*batch));
        }
    }
}

TEST_F(PrintBarTest, TheClickedPrintButtonRunsThePrintActionOnceAndReturnOnlyWhenEnabled)
{
    rememberPrinter();
    model->refresh();
    makeBar();
    // With no labels the default action does nothing. After one rendered label it runs the print
    // callback exactly once.
    bar->clickDefault();
    EXPECT_EQ(printed, 0);
    addRendered("One", 1);
    bar->clickDefault();
    EXPECT_EQ(printed, 1);
}

TEST_F(PrintBarTest, WithoutAPrinterTheBarOffersSetUpWhichShowsThePrinterPane)
{
    makeBar();
    // Without a remembered printer the size menu stays usable, and set-up only switches the
    // window's pane.
    EXPECT_EQ(bar->printerLine()->text(), "No printer yet");
    EXPECT_TRUE(bar->sizeMenu()->isEnabled());
    bar->setUpButton()->click();
    EXPECT_EQ(model->pane(), Pane::printer);

    rememberPrinter();
    model->refresh();
    settle();
    // The printer line shows the remembered model's name only after the model is refreshed and the
    // event loop has settled.
    EXPECT_EQ(bar->printerLine()->text(), "MUNBYN ITPP130B");
}

// Changes flow both ways between the stepper and the batch's copies, and the stepper's text
// follows the count with a plural word.
TEST_F(PrintBarTest, TheStepperAndTheBatchCopiesStayInStep)
{
    makeBar();
    bar->copies()->setValue(4);
    EXPECT_EQ(batch->copies(), 4);
    batch->setCopies(9);
    settle();
    EXPECT_EQ(bar->copies()->value(), 9);
    EXPECT_EQ(bar->copies()->text(), "9 copies");
}

TEST_F(PrintBarTest, ASizeThatMatchesNoEntryAddsOneCustomEntryWhileItLasts)
{
    batch->setLabel({ 62, 29 });
    makeBar();
    // Every media entry is listed, and a size that matches none adds one more entry at the end,
    // which becomes current.
    const int media = int(labelMedia().size());
    ASSERT_EQ(bar->sizeMenu()->count(), media + 1);
    EXPECT_EQ(menuEntries().last(), "62 × 29 mm");
    EXPECT_EQ(bar->sizeMenu()->currentIndex(), media);
    EXPECT_EQ(bar->sizeMenu()->accessibleName(), "Label size");

    // Choosing an entry sets the batch's size and the custom entry goes.
    emit bar->sizeMenu()->activated(1);
    settle();
    // Activating entry 1 gives the batch that medium's millimetre size; the custom entry is
    // removed because the new size matches a listed one.
    EXPECT_EQ(batch->label(), labelMedia()[1].mm());
    EXPECT_EQ(bar->sizeMenu()->count(), media);
    EXPECT_EQ(bar->sizeMenu()->currentIndex(), 1);
    EXPECT_EQ(menuEntries().first(), "100 × 150 mm");
}

TEST_F(PrintBarTest, TheStatePartFollowsTheActivity)
{
    rememberPrinter();
    makeBar();
    // The progress value uses a range of 1000, so 0.42 shows as 420. The progress line gives the
    // label's place in the job only when the job has more than one label.
    setActivity(Activity::printing(2, 5, 0.42));
    EXPECT_EQ(bar->statePart(), bar->progress()->parentWidget());
    EXPECT_TRUE(bar->progress()->isVisibleTo(bar));
    EXPECT_EQ(bar->progressLine()->text(), "Printing label 2 of 5");
    EXPECT_EQ(bar->progress()->value(), 420);
    EXPECT_EQ(bar->progress()->width(), 180);
    EXPECT_EQ(bar->progress()->accessibleName(), "Sending labels");
    EXPECT_FALSE(bar->sizeMenu()->isEnabled());
    EXPECT_FALSE(bar->printButton()->isVisibleTo(bar));

    setActivity(Activity::printing(1, 1, 0.5));
    EXPECT_EQ(bar->progressLine()->text(), "Printing");

    // While connecting, the status line replaces the progress bar and carries the window model's
    // status title. The size menu stays disabled, as it does while printing.
    setActivity(Activity::connecting());
    EXPECT_FALSE(bar->progress()->isVisibleTo(bar));
    EXPECT_TRUE(bar->statusLine()->isVisibleTo(bar));
    EXPECT_EQ(bar->statusLine()->text().toStdString(), model->status().title);
    EXPECT_FALSE(bar->sizeMenu()->isEnabled());

    setActivity(Activity::idle());
    EXPECT_TRUE(bar->printButton()->isVisibleTo(bar));
    EXPECT_TRUE(bar->copies()->isVisibleTo(bar));
    EXPECT_FALSE(bar->statusLine()->isVisibleTo(bar));
    EXPECT_TRUE(bar->sizeMenu()->isEnabled());
}

// The part that holds the focus hands it over as it hides, instead of letting it fall out of the bar.
TEST_F(PrintBarTest, TheFocusGoesToStopWhilePrintingAndBackToPrintAfter)
{
    rememberPrinter();
    model->refresh();
    makeBar();
    addRendered("Two", 2);
    QWidget* window = bar->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const struct {
        Activity activity;
        QWidget* focus;
    } steps[] = {
        { Activity::printing(1, 2, 0.1), bar->stopButton() },
        { Activity::printing(2, 2, 0.6), bar->stopButton() },
        { Activity::idle(), bar->printButton() },
        { Activity::connecting(), bar->statusLine() },
        { Activity::printing(1, 2, 0.1), bar->stopButton() },
        { Activity::connecting(), bar->statusLine() },
        { Activity::idle(), bar->printButton() },
    };
    // The walk starts with the focus on the print button, and each step must move it to the part
    // that takes over.
    bar->printButton()->setFocus(Qt::TabFocusReason);
    for (const auto& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.activity.kind()));
        setActivity(step.activity);
        EXPECT_EQ(QApplication::focusWidget(), step.focus)
            << spokenAs(QAccessible::queryAccessibleInterface(QApplication::focusWidget())).toStdString();
    }

    // Focus held outside the part that hides stays where it is.
    auto* outside = new QPushButton("Outside", window);
    outside->show();
    // This button is outside the bar's state part, so swapping the parts must leave its focus
    // alone.
    outside->setFocus(Qt::TabFocusReason);
    setActivity(Activity::printing(1, 2, 0.1));
    EXPECT_EQ(QApplication::focusWidget(), outside);
    setActivity(Activity::idle());
    EXPECT_EQ(QApplication::focusWidget(), outside);
}

TEST_F(PrintBarTest, TheTabStopsSayWhatTheyAreForWithTheCopiesAsTheirValue)
{
    rememberPrinter();
    model->refresh();
    makeBar();
    addRendered("Two", 2);
    const struct {
        int copies;
        QString stepper;
        QString print;
    } rows[] = {
        { 1, "1 copy · spin box · 1 copy of each label", "Print 2 Labels · button" },
        { 3, "3 copies · spin box · 3 copies of each label", "Print 6 Labels · button" },
    };
    for (const auto& row : rows) {
        batch->setCopies(row.copies);
        settle();
        // Each stop is spoken as its name, its role and, for the stepper, its description. The
        // stepper's copy count and the print button's label count follow the batch's copies.
        EXPECT_EQ(spokenTabStops(bar), (QStringList { "Label size · combo box", row.stepper, row.print }));
    }

    // A number from assistive technology sets the copies.
    QAccessibleInterface* stepper = QAccessible::queryAccessibleInterface(bar->copies());
    // The stepper exposes a numeric value interface that is capped at 99. Writing a value through
    // it goes straight to the batch.
    ASSERT_TRUE(stepper && stepper->valueInterface());
    EXPECT_EQ(stepper->valueInterface()->maximumValue().toInt(), 99);
    stepper->valueInterface()->setCurrentValue(5);
    EXPECT_EQ(batch->copies(), 5);
}

} // namespace
} // namespace dotwren::test
