/*
 * Screenshots the printer and settings panes in each look and in many states, and checks what each
 * state must show. Every printer state is a table row whose arrange step sets the shared wizard
 * model, settings and status before the pane is built, and whose check runs on the built pane;
 * after each row that shared state is put back to no printer, the munbyn profile, idle and no
 * error. shoot saves the image and checks that the layout and the section footnotes fit, and
 * expectPanelsVisible compares a pixel inside a section panel with one beside it.
 */
#include "app/kit/SymbolView.h"
#include "app/models/StatusText.h"
#include "app/window/PrinterPane.h"
#include "app/window/SettingsPane.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/GroupedForm.h"
#include "app/window/form/NearbyPrinterRow.h"
#include "app/window/form/QualitySlider.h"
#include "app/window/form/RowLabel.h"
#include "app/wizard/WizardWindow.h"
#include "core/settings/Settings.h"
#include "jobs/status/AdapterPowerWatch.h"
#include "jobs/system/Setup.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PaneQuery.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/SimBleRadio.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <functional>

namespace dotwren::test {
namespace {

// Window size that gives the printer pane room for all its sections in the screenshots.
constexpr QSize tallDetail { 740, 900 };

// The printer and settings panes in every state worth a look, grabbed in both looks for a person to check,
// each with what the state must show.
class PanesScreenshotTest : public PrintWindowTest {
protected:
    // The wizard model comes from a shared window that outlives the test, so its connection state
    // is cleared before the base teardown to keep it from carrying into the next test.
    void TearDown() override
    {
        printer().setConnect({});
        PrintWindowTest::TearDown();
    }

    // The model of the shared wizard window, separate from the fixture's own model.
    static WizardModel& printer() { return WizardWindow::shared().model(); }

    QImage shoot(QWidget* pane, const QString& area, const QString& state, Look look)
    {
        // The whole window is saved, not just the pane; the state name goes into the failure text
        // of every check.
        QImage image = saveScreenshot(*pane->window(), area, state, look);
        EXPECT_TRUE(laidOutCleanly(pane)) << state.toStdString();
        // The sections' footnotes wrap within the form instead of clipping.
        for (const FormSection* section : pane->findChildren<FormSection*>()) {
            // Only a footnote visible in the pane is checked; heightForWidth gives the height its
            // wrapped text needs at its current width, so any smaller height means clipped text.
            if (const QLabel* footer = section->footer(); footer && footer->isVisibleTo(pane)) {
                EXPECT_GE(footer->height(), footer->heightForWidth(footer->width())) << state.toStdString();
                EXPECT_LE(footer->geometry().right(), section->width());
            }
        }
        return image;
    }

    // The panel of a section stands apart from the window in both looks.
    static void expectPanelsVisible(const QWidget* pane, const QImage& image, const FormSection* section)
    {
        // The inside point is 4 pixels into the panel at half its height; the outside point uses
        // the same row, 4 pixels into the pane, both in window coordinates.
        const QPoint inside = section->panel()->mapTo(pane->window(), QPoint(4, section->panel()->height() / 2));
        const QPoint outside = pane->mapTo(pane->window(), QPoint(4, inside.y()));
        // The image holds device pixels, so window points are scaled: at a ratio of 2 the point
        // (4, 100) reads the pixel at (8, 200).
        const qreal ratio = image.devicePixelRatio();
        EXPECT_NE(image.pixelColor(inside * ratio), image.pixelColor(outside * ratio));
    }
};

// One printer pane state: its name labels the screenshot and the trace, arrange prepares the
// shared state, check asserts on the pane built afterwards.
struct PrinterState {
    const char* name;
    std::function<void()> arrange;
    std::function<void(PrinterPane&)> check;
};

// Remembers a new random printer under a fixed name for the current profile.
void remember() { Settings::rememberPrinter(Uuid::random(), "ITPP130B-5C2E", Settings::profile()); }

ConnectState failed(const UserError& error)
{
    // Turns a user error into a failed connection state carrying its title, message and recovery.
    return { ConnectState::Failed { error.title, error.message, error.recovery } };
}

QString rememberedTitle(PrinterPane& pane)
{
    // The first RowLabel inside the remembered row; its title carries the printer name and, after
    // a separator, any status.
    return pane.rememberedRow()->findChild<RowLabel*>()->titleLabel()->text();
}

TEST_F(PanesScreenshotTest, PrinterPane)
{
    // The same id is remembered and listed second among the found printers, so the second row is
    // the one that must carry the check mark.
    const Uuid stored = Uuid::random();
    const PrinterState states[] = {
        { "no-printer-munbyn", [] {},
            [](PrinterPane& pane) {
                EXPECT_FALSE(pane.rememberedRow());
                EXPECT_EQ(buttonTitles(pane.searchRow()), QStringList { "Find My Printer" });
            } },
        { "no-printer-phomemo", [] { printer().selectProfile(PrinterProfile::phomemo241); },
            [](PrinterPane& pane) {
                EXPECT_EQ(buttonTitles(pane.searchRow()), (QStringList { "Bluetooth Settings…", "Find My Printer" }));
                EXPECT_TRUE(pane.modelSection()->footer()->text().startsWith("Experimental"));
            } },
        { "remembered-idle", [] { remember(); },
            [](PrinterPane& pane) {
                ASSERT_TRUE(pane.rememberedRow());
                EXPECT_EQ(rememberedTitle(pane), "MUNBYN ITPP130B");
                EXPECT_EQ(buttonTitles(pane.searchRow()), QStringList { "Search Again" });
            } },
        { "remembered-bluetooth-off",
            [this] {
                remember();
                setLastError(UserError::bluetoothOff);
            },
            [](PrinterPane& pane) {
                ASSERT_TRUE(pane.rememberedRow());
                EXPECT_EQ(rememberedTitle(pane), "MUNBYN ITPP130B · Bluetooth is off");
                EXPECT_EQ(
                    buttonTitles(pane.rememberedRow()), (QStringList { "Open Bluetooth Settings…", "Try Again" }));
            } },
        { "searching", [] { printer().setConnect({ ConnectState::Searching {} }); },
            [](PrinterPane& pane) { EXPECT_EQ(pane.searchRow()->objectName(), "searching"); } },
        { "found-3-with-check",
            [stored] {
                Settings::rememberPrinter(stored, "ITPP130B-5C2E", Settings::profile());
                printer().setConnect({ ConnectState::Found { {
                    { Uuid::random(), "ITPP130B-11F0", -42 },
                    { stored, "ITPP130B-5C2E", -63 },
                    { Uuid::random(), "ITPP130B-9D04", -81 },
                } } });
            },
            [](PrinterPane& pane) {
                const auto rows = pane.nearbySection()->findChildren<NearbyPrinterRow*>();
                ASSERT_EQ(rows.size(), 3);
                EXPECT_TRUE(rows[1]->checkMark() && rows[1]->checkMark()->isVisibleTo(&pane));
            } },
        { "connecting", [] { printer().setConnect({ ConnectState::Connecting { "ITPP130B-11F0" } }); },
            [](PrinterPane& pane) {
                EXPECT_EQ(pane.searchRow()->objectName(), "connecting");
                EXPECT_TRUE(pane.searchRow()->findChild<QLabel*>()->text().startsWith("Connecting to ITPP130B-11F0"));
            } },
        { "failed-no-printer", [] { printer().setConnect(failed(UserError::printerNotFound)); },
            [](PrinterPane& pane) {
                EXPECT_EQ(pane.searchRow()->objectName(), "failed");
                const QPushButton* again = buttonTitled(pane.searchRow(), "Try Again");
                const QWidget* icon = pane.searchRow()->findChild<SymbolView*>("icon");
                // The Try Again button lines up with the text after the icon: its left edge is 28
                // pixels right of the icon's left edge.
                EXPECT_EQ(again->mapTo(pane.searchRow(), QPoint(0, 0)).x(),
                    icon->mapTo(pane.searchRow(), QPoint(0, 0)).x() + 28);
            } },
        { "failed-remembered",
            [] {
                remember();
                printer().setConnect(failed(UserError::printerNotFound));
            },
            [](PrinterPane& pane) {
                EXPECT_EQ(rememberedTitle(pane), "MUNBYN ITPP130B · Printer not found");
                // With a remembered printer the failure is shown on the remembered row, and the
                // search row returns to its prompt.
                EXPECT_EQ(pane.searchRow()->objectName(), "prompt");
            } },
        { "queue-installed",
            [this] {
                // The installed flag is overridden first and the model refreshed so the pane reads
                // the new value when built.
                Setup::overrideInstalled(true);
                model->refresh();
            },
            [](PrinterPane& pane) { EXPECT_TRUE(pane.queueAdded()->isVisibleTo(&pane)); } },
        { "queue-not-installed",
            [this] {
                Setup::overrideInstalled(false);
                model->refresh();
            },
            [](PrinterPane& pane) { EXPECT_TRUE(pane.addPrinterButton()->isVisibleTo(&pane)); } },
        { "busy",
            [this] {
                remember();
                setActivity(Activity::printing(2, 4, 0.5));
            },
            [](PrinterPane& pane) {
                EXPECT_FALSE(pane.rememberedRow()->findChild<QWidget*>("controls")->isEnabled());
                EXPECT_FALSE(buttonTitled(pane.searchRow(), "Search Again")->isEnabled());
                EXPECT_FALSE(pane.profilePicker()->isEnabled());
            } },
    };
    for (Look look : looks) {
        for (const PrinterState& state : states) {
            SCOPED_TRACE(state.name);
            useLook(look);
            // Arrange runs before the pane is constructed, so the pane starts out in that state.
            state.arrange();
            auto* pane = new PrinterPane(*model, printer());
            host(pane, tallDetail);
            const QImage image = shoot(pane, "printer-pane", state.name, look);
            state.check(*pane);
            expectPanelsVisible(pane, image, pane->connectionSection());

            // These resets after every row restore the defaults each arrange step assumes, in both
            // looks.
            printer().setConnect({});
            printer().selectProfile(PrinterProfile::munbyn);
            setActivity(Activity::idle());
            setLastError(std::nullopt);
            Settings::setPrinterID(std::nullopt);
        }
    }
}

// A job failed while Bluetooth was off, in an application that never searched: once the adapter is back
// on, the printer pane and the status text of the sidebar and the status menu (all from the status hub's
// last error) stop saying Bluetooth is off, without a connection check.
TEST_F(PanesScreenshotTest, ThePrinterPaneStopsSayingBluetoothIsOffOnceItIsOn)
{
    // Remembered once; each look sets the radio off and the error again, since the previous look
    // left the radio on.
    remember();
    // The watch exists for the whole test, and the test expects that while it does, the radio
    // turning on clears the last error without any search.
    AdapterPowerWatch watch;
    for (const Look look : looks) {
        SCOPED_TRACE(lookName(look).toStdString());
        useLook(look);
        radio->setState(BleCentralState::poweredOff);
        setLastError(UserError::bluetoothOff);
        auto* pane = new PrinterPane(*model, printer());
        host(pane, tallDetail);
        ASSERT_EQ(rememberedTitle(*pane), "MUNBYN ITPP130B · Bluetooth is off");
        ASSERT_TRUE(model->lastError());
        ASSERT_EQ(model->lastError()->title, UserError::bluetoothOff.title);

        radio->setState(BleCentralState::poweredOn);
        // Runs the event loop until the model has no last error; failing means the error never
        // cleared.
        EXPECT_TRUE(processUntil([&] { return !model->lastError(); }));
        settle();
        EXPECT_EQ(rememberedTitle(*pane), "MUNBYN ITPP130B");
        EXPECT_EQ(buttonTitles(pane->rememberedRow()).indexOf("Open Bluetooth Settings…"), -1);
        // The status text shown in the sidebar and status menu must no longer name Bluetooth being
        // off.
        EXPECT_NE(StatusText::current().title, "Bluetooth is off");
        shoot(pane, "printer-pane", "bluetooth-back-on", look);
    }
}

TEST_F(PanesScreenshotTest, SettingsPane)
{
    // An empty size skips the picker check; only the custom size has a text to compare.
    const struct {
        const char* name;
        LabelSize label;
        Activity activity;
        QString size;
    } states[] = {
        { "size-100x150", { 100, 150 }, Activity::idle(), {} },
        { "custom-62x29", { 62, 29 }, Activity::idle(), "62 × 29 mm" },
        { "busy", { 100, 150 }, Activity::printing(1, 2, 0.4), {} },
    };
    for (Look look : looks) {
        for (const auto& state : states) {
            SCOPED_TRACE(state.name);
            useLook(look);
            batch->setLabel(state.label);
            setActivity(state.activity);
            auto* pane = new SettingsPane(*model, *batch);
            host(pane);
            const QImage image = shoot(pane, "settings-pane", state.name, look);
            if (!state.size.isEmpty()) {
                EXPECT_EQ(pane->sizePicker()->currentText(), state.size);
            }
            // The form is enabled only while idle, so the printing row must show it disabled.
            EXPECT_EQ(pane->form()->isEnabled(), state.activity.kind() == Activity::Kind::idle);
            // Darkness and speed share their columns: titles, values and sliders line up.
            const auto place
                = [pane](const QWidget* part) { return QRect(part->mapTo(pane, QPoint(0, 0)), part->size()); };
            const QRect darkness = place(pane->darkness()->slider());
            const QRect speed = place(pane->speed()->slider());
            EXPECT_EQ(darkness.left(), speed.left());
            EXPECT_EQ(darkness.width(), speed.width());
            EXPECT_EQ(place(pane->darkness()->valueLabel()).left(), place(pane->speed()->valueLabel()).left());
            for (const FormSection* section : pane->findChildren<FormSection*>())
                expectPanelsVisible(pane, image, section);
            // Returns to idle so the next row and later tests do not start out printing.
            setActivity(Activity::idle());
        }
    }
}

} // namespace
} // namespace dotwren::test
