#pragma once

#include <functional>

class QObject;
class QWidget;

namespace dotwren {

// Shows the window, restored when it was minimized, over the others and with the keyboard focus.
void bringToFront(QWidget& window);

// Brings the window the controller names to the front now and once more after this turn: a window shown
// from a menu or a notice can lose the activation to it. The later call asks again, so a window closed in
// between stays closed.
void bringToFrontTwice(QObject& controller, std::function<QWidget*()> window);

// Calls willClose when the window gets its first close event, before it goes.
void whenClosing(QWidget& window, std::function<void()> willClose);

} // namespace dotwren
