#include "tests/support/FakeStatusNotifierWatcher.h"
#include "tests/support/HeadlessWeston.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/StatusNotifierHost.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dotwren::test {
namespace {

// The real program in a Wayland session: a compositor without X, and a panel's watcher on the bus. The
// compositor's protocol, logged by the client library, shows what the windows tell it about themselves.
TEST(WaylandSessionTest, WindowsBelongToTheDesktopFileAndTheStatusItemIsNamedDotwren)
{
    HeadlessWeston weston;
    if (!weston.running())
        GTEST_SKIP() << "weston cannot start here";
    PrivateBus bus;
    FakeStatusNotifierWatcher watcher(bus.address());
    setenv("WAYLAND_DEBUG", "client", 1);
    ServeProcess app(
        DOTWREN_BINARY, { "app", "--demo-wizard", "welcome", "--dry-run-dir", makeTempDir("jobs"), "--port", "0" });
    unsetenv("WAYLAND_DEBUG");

    ASSERT_TRUE(app.waitForLogText("set_app_id(")) << app.log() << weston.log().toStdString();
    EXPECT_TRUE(contains(app.log(), "set_app_id(\"org.orvenal.Dotwren\")")) << app.log();
    EXPECT_FALSE(contains(app.log(), "set_app_id(\"dotwren\")"));
    // The title stays the window's own.
    EXPECT_TRUE(contains(app.log(), "set_title(\"Dotwren Setup\")")) << app.log();

    const QString item = watcher.waitForItem();
    ASSERT_FALSE(item.isEmpty()) << app.log();
    EXPECT_EQ(StatusNotifierHost(item).title(), "Dotwren");
}

} // namespace
} // namespace dotwren::test
