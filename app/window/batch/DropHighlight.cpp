/*
 * Paints a rounded outline in the brand colour 8 pixels inside the widget. The widget paints no
 * background of its own and lets clicks pass through to what lies below.
 */
#include "app/window/batch/DropHighlight.h"

#include "app/models/Color.h"

#include <QPainter>
#include <QPainterPath>

namespace dotwren {

namespace {

constexpr int inset = 8;
constexpr double lineWidth = 2;
constexpr double highlightRadius = 12;

} // namespace

DropHighlight::DropHighlight(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QRect DropHighlight::outline() const { return rect().adjusted(inset, inset, -inset, -inset); }

void DropHighlight::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Stroked inside the frame: the line's middle runs half its width in.
    const double half = lineWidth / 2;
    QPainterPath shape;
    // The rect and the radius both shrink by half the 2-pixel line, 1 pixel per side and a radius
    // of 11, so the stroke's outer edge follows outline() with a radius of 12.
    shape.addRoundedRect(
        QRectF(outline()).adjusted(half, half, -half, -half), highlightRadius - half, highlightRadius - half);
    painter.strokePath(shape, QPen(Color::brand(palette()), lineWidth));
}

} // namespace dotwren
