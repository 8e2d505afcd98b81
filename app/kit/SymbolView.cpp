/*
 * Paints one named symbol in a colour worked out from the palette, at a pixel size taken from the
 * UI font scale. The setters schedule a repaint, and painting hands the drawing to Symbol::tinted.
 */
#include "app/kit/SymbolView.h"

#include "app/kit/Symbol.h"
#include "app/kit/UiFont.h"

#include <QPainter>

namespace dotwren {

SymbolView::SymbolView(const QString& symbol, double points, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_pixels(uiFont(points).pixelSize())
    , m_tint([](const QPalette& palette) { return palette.color(QPalette::WindowText); })
{
    // Keeps the widget at its square size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolView::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    update();
}

void SymbolView::setTint(Tint tint)
{
    m_tint = std::move(tint);
    update();
}

QColor SymbolView::color() const { return m_tint(palette()); }

QSize SymbolView::sizeHint() const { return { m_pixels, m_pixels }; }

void SymbolView::paintEvent(QPaintEvent*)
{
    if (m_symbol.isEmpty())
        return;
    const QPixmap pixmap = Symbol::tinted(m_symbol, m_pixels, color(), devicePixelRatioF());
    QPainter painter(this);
    const QRect target(QPoint(0, 0), QSize(m_pixels, m_pixels));
    // Centres the square: a 40 px wide widget with a 16 px symbol shifts it by 12 px (19 − 7).
    painter.drawPixmap(target.translated(rect().center() - target.center()), pixmap);
}

} // namespace dotwren
