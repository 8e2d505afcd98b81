#pragma once

#include "core/render/PageSource.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <span>

namespace dotwren {

// A decoded image: one pixel is one printer dot. Drawing only reads the image, so one source may be
// drawn from several threads at once.
class ImageSource : public PageSource {
public:
    explicit ImageSource(QImage image);

    // The first frame of an image file; none when the bytes are no image Qt knows. Throws the unreadable
    // error, with the reason, for an image too large or damaged.
    static std::optional<ImageSource> decode(std::span<const std::uint8_t> bytes);

    PageSize size() const override;
    double dotsPerUnit() const override { return 1; }
    void draw(cairo_t* context) const override;

private:
    QImage m_image; // premultiplied ARGB32, cairo's own layout
};

} // namespace dotwren
