#include "tests/support/AccessibilityBus.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestProcess.h"

#include <QAccessible>
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

// The desktop application's tests that listen to what a screen reader hears: real widgets on the X server
// that xvfb-run started, with a session bus of their own and the AT-SPI bus on it.
int main(int argc, char** argv)
{
    const auto home = dotwren::test::prepareTestProcess(argc, argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    dotwren::test::PrivateBus session;
    dotwren::test::AccessibilityBus accessibility;
    QApplication app(argc, argv);
    if (!dotwren::test::processUntil([] { return QAccessible::isActive(); }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "Qt never took the AT-SPI bus up\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
