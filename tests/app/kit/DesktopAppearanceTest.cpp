#include "app/kit/DesktopAppearance.h"

#include "app/kit/Appearance.h"
#include "tests/support/FakeDesktopPortal.h"
#include "tests/support/MainLoop.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace dotwren::test {
namespace {

using Version = FakeDesktopPortal::Version;

// A platform theme's own palettes, unlike the application's light and dark ones.
QPalette platformPalette(bool dark) { return QPalette(dark ? QColor(45, 50, 60) : QColor(225, 228, 230)); }

QColor window() { return QApplication::palette().color(QPalette::Window); }

bool showsDarkLook() { return window() == Appearance::darkPalette().color(QPalette::Window); }

// Until the application has taken the portal's answer, or the bus's word that there is no portal. The
// portal answers calls in turn, its answers come back in order and reach their handlers in order: once a
// read made after the application's was answered here, the application has taken its answer. An older
// portal is asked twice in a row (ReadOne, then Read), so the read goes twice.
void portalAnswers()
{
    for (int round = 0; round < 2; ++round) {
        QDBusMessage read = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
            QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.Settings"),
            QStringLiteral("Read"));
        read << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(read));
        bool answered = false;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, [&answered] { answered = true; });
        ASSERT_TRUE(processUntil([&] { return answered; }));
    }
}

TEST(DesktopAppearanceTest, TheDesktopsPreferenceChoosesTheLookAtStart)
{
    struct Row {
        const char* what;
        // The portal's color-scheme; none without a portal.
        std::optional<unsigned> portal;
        Version version;
        bool platformDark;
        bool dark;
    };
    const Row rows[] = {
        { "the portal prefers dark", 1, Version::readOne, false, true },
        { "an older portal prefers dark", 1, Version::readOnly, false, true },
        { "the portal prefers light over a dark platform theme", 2, Version::readOne, true, false },
        { "no preference, a dark platform theme", 0, Version::readOne, true, true },
        { "no preference, a light platform theme", 0, Version::readOne, false, false },
        { "no portal, a dark platform theme", std::nullopt, Version::readOne, true, true },
        { "no portal, a light platform theme", std::nullopt, Version::readOne, false, false },
    };
    PrivateBus bus;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QApplication::setPalette(platformPalette(row.platformDark));
        std::unique_ptr<FakeDesktopPortal> portal;
        if (row.portal)
            portal = std::make_unique<FakeDesktopPortal>(bus.address(), *row.portal, row.version);
        DesktopAppearance appearance;
        portalAnswers();
        EXPECT_EQ(appearance.dark(), row.dark);
        EXPECT_EQ(showsDarkLook(), row.dark);
        // A light preference keeps a light platform theme's own look; over a dark one it is the light look.
        if (!row.dark) {
            const QPalette light = row.platformDark ? Appearance::lightPalette() : platformPalette(false);
            EXPECT_EQ(window(), light.color(QPalette::Window));
        }
    }
}

TEST(DesktopAppearanceTest, AChangeOfThePreferenceChangesTheLookAtOnce)
{
    PrivateBus bus;
    QApplication::setPalette(platformPalette(false));
    FakeDesktopPortal portal(bus.address(), 2);
    DesktopAppearance appearance;
    portalAnswers();
    EXPECT_FALSE(showsDarkLook());
    portal.change(1);
    EXPECT_TRUE(processUntil([] { return showsDarkLook(); }));
    portal.change(2);
    EXPECT_TRUE(processUntil([] { return window() == Appearance::lightPalette().color(QPalette::Window); }));
    portal.change(1);
    EXPECT_TRUE(processUntil([] { return showsDarkLook(); }));
    // No preference again: the light platform theme decides.
    portal.change(0);
    EXPECT_TRUE(processUntil([] { return window() == Appearance::lightPalette().color(QPalette::Window); }));
}

// The print window as a user whose desktop prefers dark sees it, and after switching back to light.
class DesktopAppearanceWindowTest : public MainWindowFixture {
protected:
    PrivateBus bus;
};

TEST_F(DesktopAppearanceWindowTest, ThePrintWindowFollowsTheDesktop)
{
    QApplication::setPalette(platformPalette(false));
    FakeDesktopPortal portal(bus.address(), 1);
    DesktopAppearance appearance;
    QMainWindow& shown = open(Pane::settings);
    ASSERT_TRUE(processUntil([] { return showsDarkLook(); }));
    struct Step {
        Look look;
        unsigned scheme;
    };
    for (const Step step : { Step { Look::dark, 1 }, Step { Look::light, 2 } }) {
        portal.change(step.scheme);
        ASSERT_TRUE(processUntil([&] { return showsDarkLook() == (step.look == Look::dark); }));
        const QImage image = saveScreenshot(shown, "window", "desktop-preference", step.look);
        const QColor corner = image.pixelColor(image.width() - 8, image.height() - 8);
        if (step.look == Look::dark)
            EXPECT_LT(corner.lightness(), 80);
        else
            EXPECT_GT(corner.lightness(), 180);
    }
}

} // namespace
} // namespace dotwren::test
