#include "core/render/ImageSource.h"

#include "core/base/UserError.h"
#include "core/render/ContentBounds.h"
#include "core/render/ImageBound.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>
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

// A reader of the bytes in place, which turns the image upright by its orientation.
struct ImageReader {
    QByteArray data;
    QBuffer buffer;
    QImageReader reader;

    explicit ImageReader(std::span<const std::uint8_t> bytes)
        : data(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())))
        , buffer(&data)
    {
        buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setAutoTransform(true);
    }

    bool turnsQuarter() { return reader.transformation() & QImageIOHandler::TransformationRotate90; }

    // The size the file stores, turned upright; invalid when the format does not tell it before reading.
    QSize uprightSize()
    {
        const QSize stored = reader.size();
        return turnsQuarter() ? stored.transposed() : stored;
    }

    // Decodes at this upright size, or whole when it is the full size. The reader scales before it
    // turns, so the size it is given is the stored one.
    QImage read(const QSize& upright, const QSize& full)
    {
        if (upright != full)
            reader.setScaledSize(turnsQuarter() ? upright.transposed() : upright);
        return reader.read();
    }
};

// At least pixelsPerUnit of every page unit, and never more than the image holds. A scale worked
// out through a context's matrix may come out a hair above the one asked for: that is not a pixel more.
QSize sizeFor(const QSize& full, double pixelsPerUnit)
{
    if (pixelsPerUnit >= 1)
        return full;
    const auto pixels = [&](int length) { return std::max(1, int(std::ceil(length * pixelsPerUnit - 1e-6))); };
    return { pixels(full.width()), pixels(full.height()) };
}

// How many pixels of the context's surface one user unit spans, along its longer axis.
double pixelsPerUnit(cairo_t* context)
{
    double acrossX = 1, acrossY = 0, downX = 0, downY = 1;
    cairo_user_to_device_distance(context, &acrossX, &acrossY);
    cairo_user_to_device_distance(context, &downX, &downY);
    double scaleX = 1, scaleY = 1;
    cairo_surface_get_device_scale(cairo_get_target(context), &scaleX, &scaleY);
    return std::max(std::hypot(acrossX, acrossY), std::hypot(downX, downY)) * std::max(scaleX, scaleY);
}

} // namespace

std::optional<ImageSource> ImageSource::decode(std::span<const std::uint8_t> bytes)
{
    allowImagesWithinTheBound();
    ImageReader file(bytes);
    if (!file.reader.canRead())
        return std::nullopt;
    const auto tooLarge = [] {
        return UserError::unprintable(
            "The image is too large to print (more than 64 megapixels). Save a smaller copy of it.");
    };
    const QSize full = file.uprightSize();
    if (!withinTheBound(full))
        throw tooLarge();
    // JPEG decodes at a fraction of its size for a fraction of the work: it is decoded at the trial's
    // size. Other formats are decoded whole before Qt scales them, which a label that needs more
    // pixels would pay twice: they are kept whole, as is a format that does not tell its size first.
    const bool scalesAsItDecodes = file.reader.format() == "jpeg";
    const QSize trial = full.isValid() && scalesAsItDecodes
        ? sizeFor(full, TrialGrid::of({ double(full.width()), double(full.height()) }).scale)
        : full;
    QImage image = file.read(trial, full);
    if (image.isNull())
        throw UserError::unprintable("The image is damaged. Save or download it again.");
    if (!withinTheBound(image.size()))
        throw tooLarge();
    return ImageSource(bytes, full.isValid() ? full : image.size(), std::move(image));
}

ImageSource::ImageSource(std::span<const std::uint8_t> bytes, QSize size, QImage image)
    : m_bytes(bytes)
    , m_size(size)
    , m_image(std::move(image))
{
    // In place where the pixel sizes agree, so that a big image is not held twice.
    m_image.convertTo(QImage::Format_ARGB32_Premultiplied);
}

PageSize ImageSource::size() const { return { double(m_size.width()), double(m_size.height()) }; }

QImage ImageSource::pixelsFor(double pixelsPerUnit) const
{
    const QSize wanted = sizeFor(m_size, pixelsPerUnit);
    if (wanted.width() <= m_image.width() && wanted.height() <= m_image.height())
        return m_image;
    ImageReader file(m_bytes);
    QImage image = file.read(wanted, m_size);
    // The same bytes decoded once already; should memory run out now, the held pixels still show the image.
    if (image.isNull())
        return m_image;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

void ImageSource::draw(cairo_t* context) const
{
    const QImage image = pixelsFor(pixelsPerUnit(context));
    // cairo only reads the pixels of a source surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uchar*>(image.constBits()),
        CAIRO_FORMAT_ARGB32, image.width(), image.height(), image.bytesPerLine());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // GOOD, not BEST: on a label, at the printer's 8 dots a millimetre, dithered photos, small text and
    // barcodes come out alike with either, and BEST costs about seven times the CPU (5 s for a
    // 35-megapixel photo).
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);

    // The image's rows run from the top down, and its pixels may be fewer than the page's units.
    const double width = m_size.width();
    const double height = m_size.height();
    cairo_save(context);
    cairo_translate(context, 0, height);
    cairo_scale(context, width / image.width(), -height / image.height());
    cairo_set_source(context, pattern);
    cairo_rectangle(context, 0, 0, image.width(), image.height());
    cairo_fill(context);
    cairo_restore(context);

    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
}

} // namespace dotwren
