#pragma once

#include "core/render/PageSource.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <optional>
#include <span>

namespace dotwren {

// A decoded image, upright by its orientation: one pixel is one printer dot. A JPEG's pixels are held
// at the size the trial rendering draws them, which is as many as a label takes unless it shows a
// small part of the image or is longer than the trial; such a label decodes the bytes again at its
// own size. Drawing only reads the image, so one source may be drawn from several threads at once.
class ImageSource : public PageSource {
public:
    // The first frame of an image file, read in place: the bytes must outlive the source. None when
    // the bytes are no image Qt knows. Throws the unreadable error, with the reason, for an image too
    // large or damaged.
    static std::optional<ImageSource> decode(std::span<const std::uint8_t> bytes);

    PageSize size() const override;
    double dotsPerUnit() const override { return 1; }
    void draw(cairo_t* context) const override;

private:
    ImageSource(std::span<const std::uint8_t> bytes, QSize size, QImage image);

    // The image decoded to cover at least this many pixels per page unit, up to its full size.
    QImage pixelsFor(double pixelsPerUnit) const;

    std::span<const std::uint8_t> m_bytes;
    QSize m_size; // the image's own pixels, upright
    QImage m_image; // premultiplied ARGB32, cairo's own layout, at most m_size
};

} // namespace dotwren
