/*
 * Checks the Notice banner and the RowLabel form label in a real layout, reading geometry, buttons
 * and what accessibility reads. Each test builds the widget, hosts it at a fixed width with
 * hostAt, and only then asserts, because sizes are only final once the window is shown and
 * settled. The first test repeats in the light and dark looks and saves a screenshot for each, so
 * its click counters grow once per look.
 */
#include "app/window/Notice.h"

#include "app/window/form/RowLabel.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TabStops.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// Long enough to wrap at the 560 and 260 pixel widths used below; the RowLabel test expects it to
// take at least three lines at 260.
const QString longText = QStringLiteral(
    "Dotwren sends each label as soon as it is rendered, so a long batch keeps the printer busy without a pause "
    "between labels, and the next one starts while the last one is still being cut.");

// Puts the view at the top of a zero-margin vertical layout with a stretch below it, so the view
// keeps its own preferred height instead of filling the 300 pixels. The layout and view become
// children of the window, which is shown and settled before any geometry is read.
QWidget& hostAt(QWidget& window, QWidget* view, int width)
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    layout->addStretch(1);
    window.resize(width, 300);
    window.show();
    settle();
    return window;
}

TEST(NoticeTest, ActionStandsLeftOfDismissAtTheTrailingEdge)
{
    // The counters live outside the loop and gather one click per look, so both end at 2.
    int ran = 0;
    int dismissed = 0;
    for (Look look : { Look::light, Look::dark }) {
        useLook(look);
        QWidget window;
        // The layout in hostAt makes the window own the notice, so it goes away with the window at
        // the end of each pass.
        auto* notice = new Notice("exclamationmark.triangle.fill", QColor(255, 149, 0), "The printer didn’t respond",
            longText, Notice::Action { "Try Again", [&] { ++ran; } }, [&] { ++dismissed; });
        hostAt(window, notice, 560);
        saveScreenshot(window, "notice", "action-and-dismiss", look);
        QPushButton* action = notice->actionButton();
        QToolButton* dismiss = notice->dismissButton();
        ASSERT_TRUE(action && dismiss);
        EXPECT_LT(action->geometry().right(), dismiss->geometry().left());
        // The background is inset 20 pixels on each side and 12 at the bottom; at 560 wide it
        // spans x 20 to 539.
        EXPECT_EQ(notice->backgroundRect(), notice->rect().adjusted(20, 0, -20, -12));
        // The dismiss button's right edge sits 12 pixels inside the background's right edge.
        EXPECT_EQ(dismiss->geometry().right(), notice->backgroundRect().right() - 12);
        EXPECT_EQ(dismiss->toolTip(), "Dismiss");
        EXPECT_EQ(dismiss->accessibleName(), "Dismiss message");
        // The notice is one element read by its title and message; inside it only the buttons are read.
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(notice);
        EXPECT_EQ(element->text(QAccessible::Name), "The printer didn’t respond");
        EXPECT_EQ(element->text(QAccessible::Description), longText);
        EXPECT_EQ(spokenElements(notice), (QStringList { "Try Again · button", "Dismiss message · button" }));
        // The message wraps inside the notice rather than widening it.
        EXPECT_LE(notice->width(), 560);
        // Clicked only after the checks, so each look adds exactly one to each counter.
        action->click();
        dismiss->click();
    }
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(dismissed, 2);
}

TEST(NoticeTest, WithoutActionAndDismissOnlySymbolAndTextsShow)
{
    useLook(Look::light);
    QWidget window;
    // Built with only symbol, colour, title and message: no action and no dismiss callback.
    auto* notice = new Notice("exclamationmark.triangle.fill", QColor(255, 149, 0), "Check the paper",
        "The last batch stopped part way. Some labels may already be printed.");
    hostAt(window, notice, 560);
    EXPECT_EQ(notice->actionButton(), nullptr);
    EXPECT_EQ(notice->dismissButton(), nullptr);
    // With no buttons at all, nothing inside the notice is read on its own.
    EXPECT_TRUE(notice->findChildren<QAbstractButton*>().isEmpty());
    EXPECT_EQ(notice->accessibleName(), "Check the paper");
    EXPECT_EQ(spokenElements(notice), QStringList {});
}

TEST(RowLabelTest, TheDetailWrapsInsteadOfBeingCut)
{
    useLook(Look::light);
    // Each row gives a detail text, whether a detail label should exist, and how many lines it
    // must at least take; an empty detail creates no detail label.
    const struct {
        QString detail;
        bool hasDetail;
        int minimumLines;
    } rows[] = { { {}, false, 0 }, { "Short", true, 1 }, { longText, true, 3 } };
    for (const auto& row : rows) {
        QWidget window;
        auto* label = new RowLabel("Open at login", row.detail);
        hostAt(window, label, 260);
        EXPECT_EQ(label->detailLabel() != nullptr, row.hasDetail);
        if (!label->detailLabel()) {
            // Without a detail the row label is exactly as tall as its title.
            EXPECT_EQ(label->height(), label->titleLabel()->height());
            continue;
        }
        QLabel* detail = label->detailLabel();
        EXPECT_TRUE(detail->wordWrap());
        // For example, three lines at a line spacing of 16 pixels need a height of at least 48.
        EXPECT_GE(detail->height(), row.minimumLines * detail->fontMetrics().lineSpacing());
        EXPECT_LE(detail->width(), 260);
        // QRect::bottom() is top plus height minus one, so the extra minus one yields the true
        // gap: two pixels between title and detail.
        EXPECT_EQ(detail->geometry().top() - label->titleLabel()->geometry().bottom() - 1, 2);
    }
}

} // namespace
} // namespace dotwren::test
