/*
 * Renders the soft shadow under a sheet of paper once for each paper size and device pixel ratio,
 * and keeps it in the pixmap cache. The sheet is painted as an opaque rounded rectangle into an
 * alpha-only image padded by margin() on every side. That alpha is blurred by repeated box passes,
 * then drawn at 16 % opacity into a premultiplied ARGB image, which becomes a pixmap tagged with
 * the ratio.
 */
#include "app/window/batch/PaperShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>
#include <vector>

namespace dotwren {

namespace {

// One pass of a running-sum box blur over the alpha bytes of a row or a column.
void boxBlurLine(uchar* alpha, int count, int stride, int radius)
{
    // The line is copied first because the averages are written back in place; without the copy,
    // an average already written would feed the sums of the pixels after it.
    std::vector<int> source(count);
    for (int i = 0; i < count; ++i)
        source[i] = alpha[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    // Primes the sum with the window centred on index 0; positions outside the line count as zero,
    // so edges fade toward transparent.
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < count) ? source[i] : 0;
    for (int i = 0; i < count; ++i) {
        // With radius 1 (window 3), the source 0, 255, 0 gives 85, 85, 85.
        alpha[i * stride] = static_cast<uchar>(sum / window);
        const int leaving = i - radius;
        const int entering = i + radius + 1;
        // Slides the window one step by adding the pixel that enters on the right and removing the
        // one that leaves on the left.
        sum += (entering < count ? source[entering] : 0) - (leaving >= 0 ? source[leaving] : 0);
    }
}

// Three box passes each way come close to a Gaussian of the same radius.
void blurAlpha(QImage& image, int radius)
{
    // Each pass uses half the requested radius, at least 1. For example, blur 6 at ratio 2 asks
    // for 12, giving windows of 13 pixels.
    const int passRadius = std::max(1, radius / 2);
    uchar* bits = image.bits();
    // Rows may be padded, so rows are stepped by bytesPerLine and columns walk down by that stride
    // from byte x.
    const int stride = static_cast<int>(image.bytesPerLine());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y)
            boxBlurLine(bits + y * stride, image.width(), 1, passRadius);
        for (int x = 0; x < image.width(); ++x)
            boxBlurLine(bits + x, image.height(), stride, passRadius);
    }
}

} // namespace

QPixmap PaperShadow::pixmap(const QSizeF& paper, qreal devicePixelRatio)
{
    // The key holds width, height and ratio, so the same sheet at ratio 1 and ratio 2 gets two
    // separate entries.
    const QString key
        = QStringLiteral("paper-shadow:%1x%2@%3").arg(paper.width()).arg(paper.height()).arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    // With margin() at 12, a 100×50 sheet gives 124×74 logical pixels, which is 248×148 device
    // pixels at ratio 2.
    const QSizeF logical(paper.width() + 2 * margin(), paper.height() + 2 * margin());
    QImage alpha((logical * devicePixelRatio).toSize(), QImage::Format_Alpha8);
    // A new QImage holds undefined bytes, so it is cleared to fully transparent before painting.
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(devicePixelRatio, devicePixelRatio);
        QPainterPath sheet;
        sheet.addRoundedRect(QRectF(QPointF(margin(), margin()), paper), 3, 3);
        painter.fillPath(sheet, QColor(0, 0, 0, 255));
    }
    // The blur radius is given in device pixels, so the softness looks the same at any ratio.
    blurAlpha(alpha, static_cast<int>(std::lround(blur * devicePixelRatio)));

    QImage shadow(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter painter(&shadow);
        painter.setOpacity(0.16);
        painter.drawImage(0, 0, alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    cached = QPixmap::fromImage(shadow);
    // Without the ratio set, the pixmap would draw at its device size, twice as large at ratio 2.
    cached.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, cached);
    return cached;
}

} // namespace dotwren
