#include "core/render/ImageSource.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace dotwren {

std::optional<ImageSource> ImageSource::decode(std::span<const std::uint8_t> bytes)
{
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return ImageSource(image);
}

ImageSource::ImageSource(const QImage& image)
    : m_image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
{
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
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_BEST);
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
