#include "app/tray/StatusIconEngine.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

namespace dotwren {

namespace {

// The percentage sits over the lower part of the icon in dark digits with a light halo, so that it
// reads on light and dark panels alike. A badge keeps its corner: the digits then stay left of it.
void drawPercent(QImage& image, int percent, int badgeWidth)
{
    const int side = image.width();
    const int room = badgeWidth ? side - badgeWidth - 2 : side - 2;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStretch(QFont::Condensed);
    font.setBold(true);
    font.setPixelSize(std::max(7, side * 9 / 16));
    QPainterPath digits;
    digits.addText(0, 0, font, QString::number(percent));
    const QRectF bounds = digits.boundingRect();
    const double scale = std::min(1.0, room / bounds.width());
    const double left = badgeWidth ? 1 : (side - bounds.width() * scale) / 2;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(left - bounds.left() * scale, side - 1 - bounds.bottom() * scale);
    painter.scale(scale, scale);
    painter.strokePath(
        digits, QPen(QColor(255, 255, 255, 230), 2.0 / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(digits, QColor(20, 20, 20));
}

} // namespace

StatusIconEngine::StatusIconEngine(StatusIconState state, SymbolPainter symbols)
    : m_state(state)
    , m_symbols(std::move(symbols))
{
}

QList<QSize> StatusIconEngine::offeredSizes()
{
    QList<QSize> sizes;
    for (int scale : { 1, 2 })
        for (int side : { 16, 22, 24, 32, 48 })
            sizes << QSize(side * scale, side * scale);
    return sizes;
}

QImage StatusIconEngine::draw(int side) const
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The canvas with a badge is 3 wider and 2 taller than the printer: it fits the square with the
    // printer 3 smaller than the icon.
    const QImage picture = statusImage(m_state.printing, m_state.badge ? std::optional(badgeSymbol()) : std::nullopt,
        std::max(1, side - 3), m_symbols);
    if (!picture.isNull()) {
        QPainter painter(&image);
        painter.drawImage(QPoint((side - picture.width()) / 2, (side - picture.height()) / 2), picture);
    }
    if (m_state.percent)
        drawPercent(image, *m_state.percent, m_state.badge ? badgeSize(side - 3) : 0);
    return image;
}

QPixmap StatusIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State)
{
    const int side = std::max(1, std::min(size.width(), size.height()));
    if (m_drawn.width() != side)
        m_drawn = QPixmap::fromImage(draw(side));
    if (mode != QIcon::Disabled)
        return m_drawn;
    QStyleOption option;
    return QApplication::style()->generatedIconPixmap(mode, m_drawn, &option);
}

void StatusIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
    painter->drawPixmap(rect, picture);
}

QList<QSize> StatusIconEngine::availableSizes(QIcon::Mode, QIcon::State) { return offeredSizes(); }

QIconEngine* StatusIconEngine::clone() const { return new StatusIconEngine(*this); }

QString StatusIconEngine::key() const { return QStringLiteral("dotwren-status"); }

} // namespace dotwren
