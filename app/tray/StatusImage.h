#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>

namespace dotwren {

// Draws a named symbol into a square of the given pixel size; a null image when there is no such symbol.
using SymbolPainter = std::function<QImage(const QString& name, int pixels)>;

// The warning badge of the status icon.
QString badgeSymbol();

// The badge's side for a printer of that side: 8/15 of it.
int badgeSize(int baseSize);

// The status icon's picture: the printer (with paper while printing) and, when a badge is named, the
// badge at the lower right with a transparent ring cut around it. The base is baseSize pixels square;
// the badge is 8/15 of it; with a badge the canvas is 3 wider and 2 taller than the base.
QImage statusImage(bool printing, const std::optional<QString>& badge, int baseSize, const SymbolPainter& symbols);

} // namespace dotwren
