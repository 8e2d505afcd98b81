#include "tests/support/FakeStatusNotifierWatcher.h"
#include "tests/support/HeadlessWeston.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/StatusNotifierHost.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/XDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace dotwren {
namespace {

using namespace test;

// The ids of the items, each submenu's after its own.
QList<int> ids(const DBusMenuEntry& menu)
{
    QList<int> found;
    for (const DBusMenuEntry& entry : menu.children)
        found << entry.id << ids(entry);
    return found;
}

QStringList labels(const DBusMenuEntry& menu)
{
    QStringList texts;
    for (const DBusMenuEntry& entry : menu.children)
        if (entry.visible)
            texts << (entry.type == "separator" ? QStringLiteral("---") : entry.label);
    return texts;
}

// The status item where a panel hosts StatusNotifierItems (KDE Plasma, GNOME with the AppIndicator
// extension): Qt hands the panel the icon, the tooltip and the menu over D-Bus.
TEST(TrayStatusNotifierTest, ThePanelGetsTheIconTheTooltipAndAWorkingMenu)
{
    XDisplay display;
    if (!display.running())
        GTEST_SKIP() << "Xvfb cannot start here";
    PrivateBus bus;
    FakeStatusNotifierWatcher watcher(bus.address());
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ServeProcess tool(DOTWREN_TRAY_BINARY, {});
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const QString item = watcher.waitForItem();
    ASSERT_FALSE(item.isEmpty()) << tool.log();
    const StatusNotifierHost host(item);
    EXPECT_EQ(host.toolTipTitle(), "Dotwren · No printer connected yet");
    EXPECT_TRUE(host.iconPixmapSizes().contains(QSize(22, 22)));

    // Panels announce the menu before they read it: the menu is rebuilt then.
    host.aboutToShow(0);
    EXPECT_TRUE(tool.waitForLogLine("menu opened, header first: yes, error seen: no")) << tool.log();
    const DBusMenuEntry menu = host.layout();
    const QStringList expected = { "No printer connected yet. Choose your printer in the Setup Assistant, then print a "
                                   "test label.",
        "Finish Setup…", "---", "Open Dotwren", "Print Files…", "Print Test Label", "---", "Labels: 100 × 150 mm",
        "---", "Settings…", "Help", "Quit Dotwren" };
    ASSERT_EQ(labels(menu), expected) << tool.log();
    // The header's view cannot travel: its text stands in for it, as a line that does nothing.
    EXPECT_FALSE(menu.children.first().enabled);

    // Menus mark mnemonics with "&": the panel shows the plain one of the item as it is.
    const DBusMenuEntry& help = menu.children.at(expected.indexOf("Help"));
    EXPECT_TRUE(labels(help).contains("Open Printer Settings")) << labels(help).join('|').toStdString();

    // Opened again with nothing changed, the menu keeps its ids and its revision: a click with an id
    // fetched before the reopen still reaches its item.
    const unsigned revision = host.layoutRevision();
    host.aboutToShow(0);
    EXPECT_TRUE(tool.waitForLogText("menu opened, header first: yes, error seen: no\n", 2, 30000)) << tool.log();
    EXPECT_EQ(ids(host.layout()), ids(menu));
    EXPECT_EQ(host.layoutRevision(), revision);
    const auto printTest = std::find_if(menu.children.begin(), menu.children.end(),
        [](const DBusMenuEntry& entry) { return entry.label == "Print Test Label"; });
    host.click(printTest->id);
    EXPECT_TRUE(tool.waitForLogLine("labels printed 1")) << tool.log();

    // These panels show the menu on a right click; a left click opens the print window.
    host.activate();
    EXPECT_TRUE(tool.waitForLogLine("print window opened")) << tool.log();
}

// Logged in while the panel still starts, or with a panel that restarts: on Wayland Qt has nothing but the
// panel's watcher, so the item waits for it and registers with each new one.
TEST(TrayStatusNotifierTest, OnWaylandAPanelThatStartsLaterGetsTheItemAndAgainAfterARestart)
{
    HeadlessWeston weston;
    if (!weston.running())
        GTEST_SKIP() << "weston cannot start here";
    PrivateBus bus;
    ServeProcess tool(DOTWREN_TRAY_BINARY, {});
    // Long enough for the tool to decide about its item before any panel is there.
    EXPECT_FALSE(tool.waitForLogLine("status item made", 1500)) << tool.log();

    auto watcher = std::make_unique<FakeStatusNotifierWatcher>(bus.address());
    const QString item = watcher->waitForItem();
    ASSERT_FALSE(item.isEmpty()) << tool.log();
    EXPECT_TRUE(tool.waitForLogLine("status item made")) << tool.log();
    EXPECT_EQ(StatusNotifierHost(item).toolTipTitle(), "Dotwren · No printer connected yet");
    EXPECT_EQ(StatusNotifierHost(item).title(), "Dotwren");

    watcher.reset();
    watcher = std::make_unique<FakeStatusNotifierWatcher>(bus.address());
    const QString again = watcher->waitForItem();
    ASSERT_FALSE(again.isEmpty()) << tool.log();
    StatusNotifierHost host(again);
    host.activate();
    EXPECT_TRUE(tool.waitForLogLine("print window opened")) << tool.log();
    EXPECT_FALSE(contains(tool.log(), "systemTrayWindowChanged")) << tool.log();
}

// The panel's watcher owns its name at once, and its host registers seconds later (Plasma's kded and
// plasmashell, waybar): until the host is there Qt would take the watcher for a panel that shows nothing.
// The item waits for the host, also through a watcher that restarts before its host came.
TEST(TrayStatusNotifierTest, OnWaylandTheItemWaitsForThePanelsHostThatRegistersAfterItsWatcher)
{
    HeadlessWeston weston;
    if (!weston.running())
        GTEST_SKIP() << "weston cannot start here";
    PrivateBus bus;
    ServeProcess tool(DOTWREN_TRAY_BINARY, {});
    auto watcher = std::make_unique<FakeStatusNotifierWatcher>(bus.address(), FakeStatusNotifierWatcher::Host::later);
    EXPECT_FALSE(tool.waitForLogLine("status item made", 1500)) << tool.log();
    watcher.reset();
    watcher = std::make_unique<FakeStatusNotifierWatcher>(bus.address(), FakeStatusNotifierWatcher::Host::later);
    EXPECT_FALSE(tool.waitForLogLine("status item made", 1500)) << tool.log();
    EXPECT_TRUE(watcher->items().isEmpty());

    watcher->registerHost();
    const QString item = watcher->waitForItem();
    ASSERT_FALSE(item.isEmpty()) << tool.log();
    EXPECT_TRUE(tool.waitForLogLine("status item made")) << tool.log();
    EXPECT_EQ(StatusNotifierHost(item).title(), "Dotwren");
    EXPECT_FALSE(contains(tool.log(), "systemTrayWindowChanged")) << tool.log();
}

} // namespace
} // namespace dotwren
