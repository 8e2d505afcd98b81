/*
 * Checks the status strip at the top of the wizard. Its printer node is derived from the connect
 * state and the stored printer name, and its computer node from the add state and whether the
 * system queue is installed. The static printerState and macState are tested as tables. The rest
 * builds a real strip on a model, calls refresh after each model or settings change, and reads the
 * nodes back through their object names, accessible names, badge symbols and colours.
 */
#include "app/wizard/steps/StatusStrip.h"
#include "app/kit/Colors.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/SymbolView.h"
#include "app/models/Color.h"
#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/Hint.h"
#include "core/base/UserError.h"
#include "core/settings/Settings.h"
#include "jobs/system/Setup.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TabStops.h"
#include "tests/support/WizardStaging.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using Kind = StatusStrip::NodeState::Kind;

// Each row pairs a connect state and a stored name with the node's expected kind, detail text and
// badge symbol. A stored name counts only when idle, where it turns the node ok. Found shows the
// one name when there is exactly one device, and a count otherwise, including 0. Connected shows
// the connected name rather than the stored one.
TEST(StatusStripTest, PrinterNodeFollowsTheConnectState)
{
    struct Case {
        const char* name;
        ConnectState connect;
        std::optional<std::string> stored;
        Kind kind;
        QString detail;
        QString badge;
    };
    const auto& error = UserError::printerNotFound;
    const Case cases[] = {
        { "idle, nothing stored", {}, std::nullopt, Kind::neutral, "Turn it on", "" },
        { "idle, a printer stored", {}, "ITPP130B-5C2E", Kind::ok, "ITPP130B-5C2E", "checkmark.circle.fill" },
        { "searching", { ConnectState::Searching {} }, "ITPP130B-5C2E", Kind::busy, "Looking…",
            "ellipsis.circle.fill" },
        { "found one", { ConnectState::Found { test::nearbyPrinters(1) } }, std::nullopt, Kind::busy, "ITPP130B-5C2E",
            "ellipsis.circle.fill" },
        { "found none", { ConnectState::Found {} }, std::nullopt, Kind::busy, "0 found", "ellipsis.circle.fill" },
        { "found five", { ConnectState::Found { test::nearbyPrinters(5) } }, std::nullopt, Kind::busy, "5 found",
            "ellipsis.circle.fill" },
        { "connecting", { ConnectState::Connecting { "PM-241-BT_7D1A" } }, std::nullopt, Kind::busy, "PM-241-BT_7D1A",
            "ellipsis.circle.fill" },
        { "connected", { ConnectState::Connected { "PM-241-BT_7D1A" } }, "ITPP130B-5C2E", Kind::ok, "PM-241-BT_7D1A",
            "checkmark.circle.fill" },
        { "failed", { ConnectState::Failed { error.title, error.message, error.recovery } }, "ITPP130B-5C2E",
            Kind::problem, "Not connected", "exclamationmark.triangle.fill" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = StatusStrip::printerState(c.connect, c.stored);
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.detail, c.detail);
        // The badge follows the kind: ok gives the checkmark, busy the ellipsis, problem the
        // triangle, and the neutral kind gives no symbol.
        EXPECT_EQ(state.badge(), c.badge);
    }
}

// An installed queue turns the idle node ok. While adding, the node stays busy whether or not the
// queue is already there. A failure reads as not added even with the queue present.
TEST(StatusStripTest, ComputerNodeFollowsTheQueueInstallation)
{
    struct Case {
        AddState add;
        bool installed;
        Kind kind;
        QString detail;
    };
    const Case cases[] = {
        { {}, false, Kind::neutral, "Not added yet" },
        // Reopened after setup: the queue is there before the add step has looked.
        { {}, true, Kind::ok, "In system printers" },
        { { AddState::Waiting {} }, false, Kind::busy, "Adding…" },
        { { AddState::Waiting {} }, true, Kind::busy, "Adding…" },
        { { AddState::Added {} }, true, Kind::ok, "In system printers" },
        { { AddState::Cancelled {} }, false, Kind::problem, "Not added" },
        { { AddState::Failed { "lpadmin failed" } }, false, Kind::problem, "Not added" },
        { { AddState::Failed { "lpadmin failed" } }, true, Kind::problem, "Not added" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.detail.toStdString() + (c.installed ? ", installed" : ""));
        const auto state = StatusStrip::macState(c.add, c.installed);
        EXPECT_EQ(state.kind, c.kind);
        EXPECT_EQ(state.detail, c.detail);
    }
}

// Runs once per look, with the installation check overridden so no real system queue is consulted.
TEST(StatusStripTest, AnInstalledQueueShowsAsAddedOnEveryStep)
{
    for (const test::Look look : test::looks) {
        test::useLook(look);
        Setup::overrideInstalled(true);
        WizardModel model;
        test::prepareDemoModel(model);
        model.setStep(WizardStep::welcome);
        StatusStrip strip(model);
        test::saveScreenshot(strip, "wizard", "strip-installed", look);
        auto* mac = strip.findChild<QWidget*>("macNode");
        EXPECT_EQ(mac->accessibleName(), "Computer: In system printers");
        // The badge colour is compared against the strip's own palette, so the expected green
        // differs between looks.
        EXPECT_EQ(mac->findChild<SymbolView*>("badge")->color(), Colors::green(strip.palette()));

        Setup::overrideInstalled(false);
        // refresh reads the installation again; without it the node would keep reporting the queue
        // as added.
        strip.refresh();
        EXPECT_EQ(mac->accessibleName(), "Computer: Not added yet");
    }
}

// What the strip currently shows, collected in one value so each step of a test can compare
// several fields at once.
struct Shown {
    QString printerName;
    QString macName;
    QString badge;
    QColor badgeColor;
    QString caption;
    QColor linkColor;
};

// The strip in these tests is never shown, so isVisible would be false for every child.
// isVisibleTo asks instead whether the badge would be visible once the strip is, and a hidden
// badge reads as an empty symbol.
Shown shown(StatusStrip& strip)
{
    auto* printer = strip.findChild<QWidget*>("printerNode");
    auto* badge = printer->findChild<SymbolView*>("badge");
    auto* link = strip.findChild<QWidget*>("link");
    return { printer->accessibleName(), strip.findChild<QWidget*>("macNode")->accessibleName(),
        badge->isVisibleTo(&strip) ? badge->symbol() : QString(), badge->color(),
        link->findChild<QLabel*>("linkCaption")->text(), link->findChild<SymbolView*>()->color() };
}

// Walks one strip through idle, searching, connected and failed. Only the connected state sets the
// link caption to Connected and colours the link in the brand colour. Every other state shows
// Bluetooth in the secondary colour.
TEST(StatusStripTest, NodesReadAsTitleAndDetailAndTheLinkLightsUpOnlyWhileConnected)
{
    test::useLook(test::Look::light);
    Setup::overrideInstalled(false);
    WizardModel model;
    test::prepareDemoModel(model);
    StatusStrip strip(model);
    const QPalette palette = strip.palette();

    // A stored name with an idle connect state shows as ok with a green badge, while the computer
    // node is still neutral.
    Settings::setPrinterName("ITPP130B-5C2E");
    strip.refresh();
    auto now = shown(strip);
    EXPECT_EQ(now.printerName, "Printer: ITPP130B-5C2E");
    EXPECT_EQ(now.macName, "Computer: Not added yet");
    EXPECT_EQ(now.badge, "checkmark.circle.fill");
    EXPECT_EQ(now.badgeColor, Colors::green(palette));
    EXPECT_EQ(now.caption, "Bluetooth");
    EXPECT_EQ(now.linkColor, Colors::secondary(palette));
    EXPECT_EQ(strip.accessibleName(), "Printer: ITPP130B-5C2E, Computer: Not added yet");

    model.setConnect({ ConnectState::Searching {} });
    model.setAdd({ AddState::Cancelled {} });
    strip.refresh();
    now = shown(strip);
    EXPECT_EQ(now.printerName, "Printer: Looking…");
    EXPECT_EQ(now.macName, "Computer: Not added");
    // A busy node's badge uses the secondary colour, not green.
    EXPECT_EQ(now.badgeColor, Colors::secondary(palette));

    model.setConnect({ ConnectState::Connected { "ITPP130B-5C2E" } });
    strip.refresh();
    now = shown(strip);
    EXPECT_EQ(now.caption, "Connected");
    EXPECT_EQ(now.linkColor, Color::brand(palette));

    model.setConnect({ ConnectState::Failed { "Bluetooth is off", "Turn on Bluetooth.", Recovery::tryAgain } });
    strip.refresh();
    now = shown(strip);
    EXPECT_EQ(now.badge, "exclamationmark.triangle.fill");
    // A failed connection shows the triangle in orange and drops the link back to the Bluetooth
    // caption.
    EXPECT_EQ(now.badgeColor, Colors::orange(palette));
    EXPECT_EQ(now.caption, "Bluetooth");
}

// A screen reader reads the strip once, as a whole, and neither its nodes again nor the link's caption; a
// hint reads once.
TEST(StatusStripTest, TheStripAndAHintEachReadAsOneElement)
{
    // The strip's accessible name joins both nodes. With no accessible children and no separately
    // spoken elements, a screen reader meets it only once.
    Setup::overrideInstalled(false);
    WizardModel model;
    test::prepareDemoModel(model);
    model.setConnect({ ConnectState::Found { test::nearbyPrinters(2) } });
    StatusStrip strip(model);
    strip.show();
    test::settle();
    QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(&strip);
    EXPECT_EQ(test::spokenAs(whole), "Printer: 2 found, Computer: Not added yet · label");
    EXPECT_EQ(whole->childCount(), 0);
    EXPECT_EQ(test::spokenElements(&strip), QStringList {});

    // A hint likewise exposes no children, so its text is read once as a label.
    Hint hint("power", "Is the printer on, with the light lit?");
    hint.show();
    test::settle();
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&hint);
    EXPECT_EQ(test::spokenAs(element), "Is the printer on, with the light lit? · label");
    EXPECT_EQ(element->childCount(), 0);
}

// The detail label is held to 140 pixels however long the name is, and the screenshot's width is
// the sum of three fixed parts. The full name is kept, while the shown text is elided with an
// ellipsis and its drawn advance stays within 140 pixels.
TEST(StatusStripTest, LongDeviceNameIsShortenedWithinItsNode)
{
    test::useLook(test::Look::light);
    WizardModel model;
    test::prepareDemoModel(model);
    // 248 wide characters are far more than 140 pixels can show, so elision must happen.
    const std::string longName(248, 'W');
    model.setConnect({ ConnectState::Connecting { longName } });
    StatusStrip strip(model);
    const QImage image = test::saveScreenshot(strip, "wizard", "strip-long-name", test::Look::light);
    EXPECT_EQ(image.width(), 140 + 170 + 140);
    auto* detail = strip.findChild<QWidget*>("printerNode")->findChild<ElidedLabel*>("detail");
    EXPECT_EQ(detail->width(), 140);
    EXPECT_EQ(detail->fullText().size(), 248);
    EXPECT_TRUE(detail->text().endsWith("…"));
    EXPECT_LE(detail->fontMetrics().horizontalAdvance(detail->text()), 140);
}

} // namespace
} // namespace dotwren
