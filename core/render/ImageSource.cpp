#include "core/render/ImageSource.h"

#include "core/base/UserError.h"
#include "core/render/ImageBound.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <mutex>

namespace dotwren {

namespace {

// Qt's own limit (128 MB by default) refuses a 35-megapixel colour scan; it is raised so that it
// lets through every image within the bound, even at eight bytes a pixel (16-bit colour).
void allowImagesWithinTheBound()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(maxImagePixels * 8 / (1024 * 1024))); });
}

bool withinTheBound(const QSize& size)
{
    return !size.isValid() || qint64(size.width()) * size.height() <= maxImagePixels;
}

} // namespace

std::optional<ImageSource> ImageSource::decode(std::span<const std::uint8_t> bytes)
{
    allowImagesWithinTheBound();
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return std::nullopt;
    const auto tooLarge = [] {
        return UserError::unreadable.withDetails(
            "The image is too large to print (more than 64 megapixels). Save a smaller copy of it.");
    };
    if (!withinTheBound(reader.size()))
        throw tooLarge();
    QImage image = reader.read();
    if (image.isNull())
        throw UserError::unreadable.withDetails(
            "The image is damaged (" + reader.errorString().toStdString() + "). Save or download it again.");
    if (!withinTheBound(image.size()))
        throw tooLarge();
    return ImageSource(std::move(image));
}

ImageSource::ImageSource(QImage image)
    : m_image(std::move(image))
{
    // In place where the pixel sizes agree, so that a big image is not held twice.
    m_image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

PageSize ImageSource::size() const { return { double(m_image.width()), double(m_image.height()) }; }

void ImageSource::draw(cairo_t* context) const
{
    const double width = m_image.width();
    const double height = m_image.height();
    // cairo only reads the pixels of a source surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uchar*>(m_image.constBits()),
        CAIRO_FORMAT_ARGB32, m_image.width(), m_image.height(), m_image.bytesPerLine());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // GOOD, not BEST: on a label, at the printer's 8 dots a millimetre, dithered photos, small text and
    // barcodes come out alike with either, and BEST costs about seven times the CPU (5 s for a
    // 35-megapixel photo).
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    // The image's rows run from the top down.
    cairo_save(context);
    cairo_translate(context, 0, height);
    cairo_scale(context, 1, -1);
    cairo_set_source(context, pattern);
    cairo_rectangle(context, 0, 0, width, height);
    cairo_fill(context);
    cairo_restore(context);

    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

} // namespace dotwren
