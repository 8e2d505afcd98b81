/*
 * Makes a button 30 tall and as wide as its title plus 16 on each side, with the title measured at
 * the time of the call.
 */
#include "app/window/form/LargeControl.h"

#include <QPushButton>

namespace dotwren {

namespace {

constexpr int height = 30;
constexpr int sidePadding = 16;

} // namespace

void makeLarge(QPushButton* button)
{
    button->setMinimumHeight(height);
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 2 * sidePadding);
}

} // namespace dotwren
