/*
 * Tests the status header at the top of the tray menu and the tray icons, in both the light and
 * the dark look. Each state is set on a HeaderModel and shown by a HeaderView that follows it,
 * then checked for its fixed width, its spoken name, text at full height and an 8-pixel bottom
 * margin, with screenshots written for people to judge. The detail wraps to two lines at most and
 * then ends in an ellipsis, and disabling the header must not change its pixels. Icons come from
 * StatusIconEngine at two sizes and must show both dark and light pixels.
 */
#include "app/tray/HeaderView.h"

#include "app/models/Color.h"
#include "app/tray/HeaderModel.h"
#include "app/tray/StatusIconEngine.h"
#include "app/tray/TraySymbols.h"
#include "tests/support/Screenshot.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

// A status paired with the name its screenshot is saved under.
struct HeaderState {
    QString name;
    StatusText status;
};

const QString longNote = "Connected just now, and this note needs a second line";
// Starts with the whole of longNote, so a cut-off version of it can be checked as a prefix.
const QString longerNote = longNote + " and even a third and a fourth line, which the header never shows in full";

std::vector<HeaderState> headerStates()
{
    // Statuses are given positionally: title, detail, an optional progress fraction, a flag and an
    // optional action; problem and too-long set the flag.
    return {
        { "ready", { "Ready to print", "ITPP130B-5C2E · last label 14:05" } },
        { "printing",
            { "Printing label 2 of 3", "37% sent to ITPP130B-5C2E", 0.375, false,
                StatusText::Action::cancelPrinting() } },
        { "problem",
            { "Not set up yet", "Finish setup to print from any app.", std::nullopt, true,
                StatusText::Action::finishSetup() } },
        { "two-lines", { "Ready to print", longNote.toStdString() } },
        { "too-long", { "Last label didn’t print", longerNote.toStdString(), std::nullopt, true } },
    };
}

// Relies on the detail being the second label among the view's children.
QLabel* detailOf(HeaderView& view) { return view.findChildren<QLabel*>().at(1); }

// Every test runs once per look, with the look as its parameter.
class HeaderViewTest : public testing::TestWithParam<Look> { };

TEST_P(HeaderViewTest, EveryStateFitsItsFixedWidthWithoutClipping)
{
    useLook(GetParam());
    // Heights are kept by state name for the comparisons after the loop.
    std::map<QString, int> heights;
    for (const HeaderState& state : headerStates()) {
        HeaderModel model;
        model.setStatus(state.status);
        HeaderView view(model);
        // The view takes its size hint before it is measured or shot.
        view.adjustSize();
        const QImage shot = saveScreenshot(view, "tray", "header-" + state.name, GetParam());
        const std::string name = state.name.toStdString();
        EXPECT_EQ(view.width(), 300) << name;
        EXPECT_EQ(view.accessibleName().toStdString(), state.status.spoken()) << name;
        heights[state.name] = view.height();
        // Every line is shown whole: the detail gets the height it asks for at its width.
        QLabel* detail = detailOf(view);
        EXPECT_GE(detail->height(), detail->sizeHint().height()) << name;
        EXPECT_GE(detail->width(), detail->sizeHint().width()) << name;
        // The height equals the size hint, so the view has settled at the size it asks for.
        EXPECT_EQ(view.sizeHint().height(), view.height()) << name;
        EXPECT_LE(detail->geometry().bottom(), view.height() - 8) << name;
        // The progress bar is visible exactly when the status carries a progress value.
        EXPECT_EQ(view.findChild<QProgressBar*>()->isVisible(), state.status.progress.has_value()) << name;
        // The last line of text, or the progress bar, ends 8 above the bottom.
        QWidget* last = state.status.progress ? static_cast<QWidget*>(view.findChild<QProgressBar*>()) : detail;
        // mapTo brings the bottom edge of the last widget into view coordinates; for a view 80
        // high that edge must be at y 72.
        EXPECT_EQ(last->mapTo(&view, QPoint(0, last->height())).y(), view.height() - 8) << name;
        EXPECT_FALSE(shot.isNull());
        if (state.status.progress) {
            // The bar fills in the brand colour like the rest of the application, not the toolkit's blue.
            auto* bar = view.findChild<QProgressBar*>();
            const QImage drawn = bar->grab().toImage();
            // Sampled at one eighth of the width: with progress 0.375 that point lies inside the
            // filled part, which ends at 37.5%.
            const QColor filled = drawn.pixelColor(drawn.width() / 8, drawn.height() / 2);
            const QColor brand = Color::brand(view.palette());
            // A hue within 12 degrees of the brand colour, and a saturation above 100 of 255 rules
            // out a grey fill.
            EXPECT_LE(std::abs(filled.hslHue() - brand.hslHue()), 12) << name << " " << filled.name().toStdString();
            EXPECT_GT(filled.hslSaturation(), 100) << name;
        }
    }
    // A second line makes the header taller than a single-line state.
    EXPECT_GT(heights["two-lines"], heights["ready"]);
    // Beyond two lines the detail ends in an ellipsis instead of growing further.
    EXPECT_EQ(heights["too-long"], heights["two-lines"]);
}

TEST_P(HeaderViewTest, TheDetailWrapsOntoASecondLineAndEndsThereWithAnEllipsis)
{
    useLook(GetParam());
    HeaderModel model;
    model.setStatus({ "Ready to print", longerNote.toStdString() });
    HeaderView view(model);
    // The text is read without showing the view, so wrapping must already be done when the view is
    // built.
    const QString shown = detailOf(view)->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_EQ(shown.count('\n'), 1) << shown.toStdString();
    // Dropping the ellipsis and turning the line break back into a space must give the start of
    // the full note, so the cut keeps the beginning.
    EXPECT_TRUE(longerNote.startsWith(shown.chopped(1).replace('\n', ' '))) << shown.toStdString();
    // The same view follows a new status: a note that fits in two lines comes back whole and
    // without an ellipsis.
    model.setStatus({ "Ready to print", longNote.toStdString() });
    EXPECT_EQ(detailOf(view)->text().replace('\n', ' '), longNote);
    EXPECT_EQ(detailOf(view)->text().count('\n'), 1);
    model.setStatus({ "Ready to print", "ITPP130B-5C2E" });
    // A short detail stays on one line, unchanged.
    EXPECT_EQ(detailOf(view)->text(), "ITPP130B-5C2E");
}

TEST_P(HeaderViewTest, TheHeaderKeepsItsColoursWhenTheMenuDisablesIt)
{
    useLook(GetParam());
    HeaderModel model;
    model.setStatus({ "Ready to print", "ITPP130B-5C2E" });
    HeaderView view(model);
    saveScreenshot(view, "tray", "header-enabled", GetParam());
    const QImage enabled = view.grab().toImage();
    view.setEnabled(false);
    // Disabled, the view must draw exactly the same pixels as when enabled.
    EXPECT_EQ(view.grab().toImage(), enabled);
}

TEST_P(HeaderViewTest, IconsReadOnTheirPanel)
{
    // Panel colours close to a dark and a light desktop panel, behind the enlarged icons.
    const QColor panel = GetParam() == Look::dark ? QColor(40, 40, 40) : QColor(236, 236, 236);
    // The rows vary the printing and badge flags and an optional percentage.
    const std::pair<QString, StatusIconState> states[] = {
        { "idle", {} },
        { "busy", { true, false, std::nullopt } },
        { "badge", { false, true, std::nullopt } },
        { "printing-37", { true, false, 37 } },
        { "printing-100-badge", { true, true, 100 } },
    };
    const QString folder = QStringLiteral(DOTWREN_SCREENSHOT_DIR "/tray");
    QDir().mkpath(folder);
    for (const auto& [name, state] : states)
        for (const int side : { 22, 48 }) {
            // Each icon is drawn at 22 and at 48 pixels.
            const QImage icon = StatusIconEngine(state, traySymbol).draw(side);
            // Shown four times larger, so that a person can judge the pixels.
            QImage shown(side * 4, side * 4, QImage::Format_RGB32);
            shown.fill(panel);
            // The temporary painter ends with this statement, so the drawing is finished before
            // the image is saved.
            QPainter(&shown).drawImage(shown.rect(), icon);
            const QString path = QString("%1/icon-%2-%3-%4.png").arg(folder, name).arg(side).arg(lookName(GetParam()));
            EXPECT_TRUE(shown.save(path)) << path.toStdString();
            // Dark and light pixels both: the printer reads on any panel.
            int dark = 0, light = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QColor c = icon.pixelColor(x, y);
                    // Dark counts nearly opaque pixels with lightness below 80, light counts
                    // mostly opaque ones above 180; at 22 pixels that means more than 22 dark and
                    // more than 11 light pixels.
                    dark += c.alpha() > 200 && c.lightness() < 80;
                    light += c.alpha() > 150 && c.lightness() > 180;
                }
            EXPECT_GT(dark, side) << name.toStdString() << side;
            EXPECT_GT(light, side / 2) << name.toStdString() << side;
        }
}

// Instances are named after the look, so the results read as Looks/HeaderViewTest.Name/light and
// /dark.
INSTANTIATE_TEST_SUITE_P(Looks, HeaderViewTest, testing::Values(Look::light, Look::dark),
    [](const auto& info) { return lookName(info.param).toStdString(); });

} // namespace
} // namespace dotwren
