#pragma once

class QWidget;

namespace dotwren {

// Gives a widget that only paints a picture the accessible role of an image, described by its accessible name.
void markAsImage(QWidget* widget);

} // namespace dotwren
