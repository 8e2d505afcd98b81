#include "app/kit/WindowFront.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace dotwren {
namespace {

TEST(WindowFrontTest, AMinimizedWindowComesBackShown)
{
    QWidget window;
    window.showMinimized();
    bringToFront(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

// The controller forgets the window on its first close; a later close event must not make it forget the
// window it shows by then.
TEST(WindowFrontTest, TheControllerHearsOnlyTheFirstClose)
{
    QWidget window;
    int closes = 0;
    whenClosing(window, [&] { ++closes; });
    window.show();
    window.close();
    EXPECT_EQ(closes, 1);
    QCloseEvent again;
    QCoreApplication::sendEvent(&window, &again);
    EXPECT_EQ(closes, 1);
}

TEST(WindowFrontTest, TheLaterCallLeavesAWindowClosedInBetweenClosed)
{
    QObject controller;
    const auto window = std::make_unique<QWidget>();
    QWidget* named = window.get();
    int asked = 0;
    bringToFrontTwice(controller, [&]() -> QWidget* {
        ++asked;
        return named;
    });
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(asked, 1);
    window->close();
    named = nullptr;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace dotwren
