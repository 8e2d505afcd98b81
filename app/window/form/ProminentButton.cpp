/*
 * Draws a push button filled with the brand colour, with letters chosen to contrast with it.
 * sizeHint widens the standard hint to fit the title plus padding, and paintEvent replaces the
 * style's drawing with a rounded fill, a focus ring and centred text. Disabled and pressed states
 * change only the fill and letter colours.
 */
#include "app/window/form/ProminentButton.h"

#include "app/kit/Colors.h"
#include "app/models/Color.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace dotwren {

namespace {

constexpr int horizontalPadding = 16;
constexpr double cornerRadius = 6;

} // namespace

ProminentButton::ProminentButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCursor(Qt::ArrowCursor);
}

QSize ProminentButton::sizeHint() const
{
    const QSize standard = QPushButton::sizeHint();
    // The width is the larger of the standard width and the title plus 16 per side; the height
    // stays standard.
    const int width = fontMetrics().horizontalAdvance(text()) + 2 * horizontalPadding;
    return QSize(std::max(standard.width(), width), standard.height());
}

// White letters on the deep light-look brand, dark ones on the bright dark-look brand; a disabled button's
// faded fill takes pale letters in either look.
QColor ProminentButton::letterColor() const
{
    if (!isEnabled())
        return Color::isDark(palette()) ? Colors::withOpacity(Qt::white, 0.55) : QColor(Qt::white);
    return Color::onBrand(palette());
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = Color::brand(palette());
    // A disabled button fades the brand to 40 %, and a pressed one darkens it by 15 %.
    if (!isEnabled())
        fill = Colors::withOpacity(fill, 0.4);
    else if (isDown())
        fill = fill.darker(115);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    // The focus ring is a 2-pixel stroke of the fill at half its opacity, drawn along the same
    // rounded shape.
    if (hasFocus()) {
        painter.setPen(QPen(Colors::withOpacity(fill, 0.5), 2));
        painter.drawPath(shape);
    }
    painter.setPen(letterColor());
    painter.setFont(font());
    // Only the text is drawn, centred; an icon set on the button would not appear.
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dotwren
