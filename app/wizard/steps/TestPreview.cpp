/*
 * Paints the test label preview: a shadow, a white rounded frame of 114 by 170, the image scaled
 * into the frame with its aspect ratio kept, and an outline on top. setImage stores the image and
 * schedules a repaint. imageRect gives the geometry that painting uses.
 */
#include "app/wizard/steps/TestPreview.h"

#include "app/kit/AccessibleImage.h"
#include "app/kit/Colors.h"

#include <QPainter>
#include <QPainterPath>

namespace dotwren {

namespace {

constexpr QSize labelFrame(114, 170);
constexpr int shadowRadius = 3;
constexpr int shadowDown = 1;

} // namespace

TestPreview::TestPreview(QWidget* parent)
    : QWidget(parent)
{
    // Room around the frame for its shadow.
    setFixedSize(labelFrame + QSize(2 * shadowRadius, 2 * shadowRadius + shadowDown));
    setAccessibleName("Preview of the test label");
    markAsImage(this);
}

void TestPreview::setImage(const QImage& image)
{
    m_image = image;
    update();
}

QRect TestPreview::imageRect() const
{
    const QRect frame(QPoint(shadowRadius, shadowRadius), labelFrame);
    if (m_image.isNull())
        return frame;
    QSize fitted = m_image.size().scaled(labelFrame, Qt::KeepAspectRatio);
    QRect placed(QPoint(0, 0), fitted);
    // For example, a 200 × 400 image is fitted to 85 × 170 and centred, leaving white on both
    // sides of it.
    placed.moveCenter(frame.center());
    return placed;
}

void TestPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(QPointF(shadowRadius, shadowRadius), QSizeF(labelFrame));
    // The shadow: black at 15 % fading out over its radius, one pixel down.
    painter.setPen(Qt::NoPen);
    for (int ring = shadowRadius; ring >= 1; --ring) {
        // Each ring adds qRound(255 × 0.15 / 3) = 13 of alpha. The three rings overlap near the
        // frame, giving about 15 % there, and only the widest ring reaches the outer edge.
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.15 / shadowRadius)));
        painter.drawRoundedRect(frame.translated(0, shadowDown).adjusted(-ring, -ring, ring, ring), 3 + ring, 3 + ring);
    }
    QPainterPath outline;
    outline.addRoundedRect(frame, 3, 3);
    painter.fillPath(outline, Qt::white);
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect(), m_image);
    }
    painter.setPen(QPen(Colors::withOpacity(Colors::secondary(palette()), 0.4), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

} // namespace dotwren
