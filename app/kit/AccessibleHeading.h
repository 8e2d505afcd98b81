#pragma once

class QLabel;
class QWidget;

namespace dotwren {

// Gives a label the accessible role of a heading, so that screen readers can jump to it.
void markAsHeading(QLabel* label);

// Tells the screen reader again that a widget holds the focus, as when its text changed while it kept it.
void announceFocus(QWidget* widget);

} // namespace dotwren
