/*
 * Turns the views' symbol names into icons through a fixed table that pairs each name with a theme
 * icon name, searched linearly. icon(name) prefers the theme icon and falls back to the bundled
 * SVG. The coloured overload returns the theme icon when the theme has one, else tinted copies of
 * the shape at several sizes. tinted() takes its shape from icon(name), so the same theme-first
 * choice applies to it.
 */
#include "app/kit/Symbol.h"

#include <QPainter>

#include <algorithm>

namespace dotwren {

const std::vector<Symbol::Row>& Symbol::table()
{
    // Built on the first call; an empty themeName means only the bundled SVG is ever used.
    static const std::vector<Row> rows = {
        { "printer", "printer" },
        { "printer.filled.and.paper", "printer-printing" },
        { "exclamationmark.triangle", "dialog-warning" },
        { "exclamationmark.triangle.fill", "dialog-warning" },
        { "exclamationmark.circle.fill", "" },
        { "info.circle", "dialog-information" },
        { "magnifyingglass", "edit-find" },
        { "trash", "user-trash" },
        { "plus", "list-add" },
        { "xmark", "window-close" },
        { "xmark.circle.fill", "" },
        { "checkmark", "object-select" },
        { "checkmark.circle.fill", "" },
        { "ellipsis.circle", "" },
        { "ellipsis.circle.fill", "" },
        { "power", "system-shutdown" },
        { "iphone", "phone" },
        { "laptopcomputer", "computer" },
        { "doc.text", "text-x-generic" },
        { "doc.richtext", "x-office-document" },
        { "macwindow", "" },
        { "gearshape", "preferences-system" },
        { "rectangle.portrait.on.rectangle.portrait", "" },
        { "dot.radiowaves.left.and.right", "" },
        { "slider.horizontal.3", "" },
        { "circle.lefthalf.filled", "" },
        { "1.circle", "" },
        { "2.circle", "" },
        { "3.circle", "" },
        { "4.circle", "" },
    };
    return rows;
}

namespace {

const Symbol::Row* rowNamed(const QString& name)
{
    const auto& rows = Symbol::table();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Symbol::Row& r) { return r.name == name; });
    // A name outside the table gives nullptr, which both icon overloads turn into a null icon.
    return row == rows.end() ? nullptr : &*row;
}

} // namespace

QIcon Symbol::icon(const QString& name)
{
    const Row* row = rowNamed(name);
    if (!row)
        return {};
    // Resource path from the name: "trash" gives :/symbols/trash.svg.
    QIcon own(QStringLiteral(":/symbols/%1.svg").arg(name));
    if (row->themeName.isEmpty())
        return own;
    // fromTheme returns the bundled icon when the theme lacks that name.
    return QIcon::fromTheme(row->themeName, own);
}

QIcon Symbol::icon(const QString& name, const QColor& color)
{
    const Row* row = rowNamed(name);
    if (!row)
        return {};
    // Checked first so that a missing theme icon leads to the tinted shape rather than an untinted
    // fallback; a theme icon found here is returned without tinting.
    if (!row->themeName.isEmpty() && QIcon::hasThemeIcon(row->themeName))
        return QIcon::fromTheme(row->themeName);
    QIcon drawn;
    // Pixmaps at five sizes let QIcon pick the nearest one for each requested size.
    for (const int pixels : { 16, 24, 32, 48, 64 })
        drawn.addPixmap(tinted(name, pixels, color));
    return drawn;
}

QPixmap Symbol::tinted(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio)
{
    // Worked example: 16 px at ratio 2 draws a 32×32 device pixmap, and the ratio set below makes
    // it lay out as 16 logical pixels.
    const int device = qRound(pixelSize * devicePixelRatio);
    QPixmap shape = icon(name).pixmap(device, device);
    QPixmap result(device, device);
    result.fill(Qt::transparent);
    // An unknown name gives a null shape and so a fully transparent pixmap.
    if (!shape.isNull()) {
        QPainter painter(&result);
        painter.drawPixmap(QRect(0, 0, device, device), shape);
        // SourceIn keeps the shape's alpha and replaces its colours with color, giving a
        // one-colour silhouette.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace dotwren
