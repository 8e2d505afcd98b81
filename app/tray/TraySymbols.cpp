/*
 * Renders named symbols for the tray icon and caches each by name and size. The badge symbol is
 * tinted orange; symbols with no theme name get a dark shape with a light halo; themed icons are
 * painted as the theme gives them. An unknown name gives a null image, and that is cached too.
 */
#include "app/tray/TraySymbols.h"

#include "app/kit/Colors.h"
#include "app/kit/Symbol.h"

#include <QHash>
#include <QPainter>

namespace dotwren {

namespace {

// QIcon::name() is empty unless the icon came from the icon theme.
bool isOwnSymbol(const QIcon& icon) { return icon.name().isEmpty(); }

QImage withHalo(const QString& name, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The shape is 2 pixels smaller, so the halo drawn around it still fits the square: for 22
    // pixels, the shape is 20 and the halo reaches 0 to 22.
    const int inner = std::max(1, pixels - 2);
    const QPixmap halo = Symbol::tinted(name, inner, QColor(255, 255, 255, 200));
    const QPixmap shape = Symbol::tinted(name, inner, QColor(32, 32, 32));
    QPainter painter(&image);
    // The eight offsets around (1, 1) spread the halo one pixel out on every side; the shape then
    // goes at (1, 1) on top.
    for (int dx = 0; dx <= 2; ++dx)
        for (int dy = 0; dy <= 2; ++dy)
            if (dx != 1 || dy != 1)
                painter.drawPixmap(dx, dy, halo);
    painter.drawPixmap(1, 1, shape);
    return image;
}

QImage drawSymbol(const QString& name, int pixels)
{
    const QIcon icon = Symbol::icon(name);
    if (icon.isNull())
        return {};
    if (name == badgeSymbol())
        return Symbol::tinted(name, pixels, Colors::orange(QPalette())).toImage();
    if (isOwnSymbol(icon))
        return withHalo(name, pixels);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, image.rect());
    return image;
}

} // namespace

QImage traySymbol(const QString& name, int pixels)
{
    // Theme look-ups and SVG rendering cost far more than composing: each symbol is drawn once per size.
    static QHash<std::pair<QString, int>, QImage> drawn;
    const std::pair key(name, pixels);
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd())
        found = drawn.insert(key, drawSymbol(name, pixels));
    return *found;
}

} // namespace dotwren
