#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <vector>

namespace dotwren {

// The symbols the windows show, by the names the views use ("printer", "info.circle"…). Each comes
// from the desktop's icon theme where the theme has a fitting icon, else from the project's own SVG.
class Symbol {
public:
    struct Row {
        QString name;
        // The freedesktop icon name; empty where no theme icon fits.
        QString themeName;
    };

    Symbol() = delete;

    static const std::vector<Row>& table();

    // The icon for a name of the table; a name outside it gives a null icon.
    static QIcon icon(const QString& name);
    // The icon of the desktop's theme; where the theme has none, the project's symbol drawn in the color, so
    // that it stays visible on a dark window.
    static QIcon icon(const QString& name, const QColor& color);

    // The symbol drawn in one colour (the shape's own alpha, filled with color), pixelSize square,
    // sharp at the given device pixel ratio.
    static QPixmap tinted(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio = 1);
};

} // namespace dotwren
