#pragma once

class QLabel;
class QWidget;

namespace dotwren {

// Gives a label the accessible role of a heading, so that screen readers can jump to it.
void markAsHeading(QLabel* label);

// Moves the screen reader's focus to a widget without taking the keyboard focus.
void announceFocus(QWidget* widget);

} // namespace dotwren
