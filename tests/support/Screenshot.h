#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace dotwren::test {

enum class Look { light, dark };
inline constexpr Look looks[] = { Look::light, Look::dark };

// "light" or "dark".
QString lookName(Look look);

// Pins what the widgets of a test look like, whatever the machine's desktop: the Fusion style, the
// look's palette and DejaVu Sans at 13 px.
void useLook(Look look);

// Runs the posted work of the event loop (redraws, layouts) until none is left.
void settle();

// Shows the widget on the offscreen display, lets it settle, grabs it and writes it as
// <build>/screenshots/<area>/<state>-<light|dark>.png, which stays for a person to look through.
QImage saveScreenshot(QWidget& widget, const QString& area, const QString& state, Look look);

} // namespace dotwren::test
