/*
 * Shows a count in a rounded pill whose width follows the number's text. setCount stores the
 * count, shows the badge only for counts above 0, and renews the accessible name, the size hint
 * and the drawing.
 */
#include "app/window/sidebar/CountBadge.h"

#include "app/kit/Colors.h"
#include "app/kit/UiFont.h"

#include <QPainter>
#include <QPainterPath>

namespace dotwren {

namespace {

constexpr int badgePadding = 6;
constexpr int verticalPadding = 1;

} // namespace

CountBadge::CountBadge(QWidget* parent)
    : QWidget(parent)
{
    setFont(uiFont(11, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

void CountBadge::setCount(int count)
{
    // Returns early only when the count is unchanged and the visibility already matches it, so a
    // first setCount(0) on the hidden badge does nothing.
    if (count == m_count && isHidden() == (count == 0))
        return;
    m_count = count;
    setVisible(count > 0);
    setAccessibleName(text());
    // The text width changes with the count, so the layout must ask for a new size hint.
    updateGeometry();
    update();
}

QSize CountBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2 * verticalPadding;
    // The width never drops below the height, so one digit gives a circle and "128" gives a longer
    // pill.
    return QSize(std::max(height, metrics.horizontalAdvance(text()) + 2 * badgePadding), height);
}

void CountBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased edge inside the widget's rectangle.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.fillPath(shape, Colors::withOpacity(Colors::secondary(palette()), 0.25));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace dotwren
