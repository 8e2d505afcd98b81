#pragma once

#include "core/render/GObjectPtr.h"
#include "core/render/PageSource.h"

#include <cstdint>
#include <memory>
#include <span>

// Kept out of this header: librsvg's headers bring in gio's, which clash with Qt's keywords.
typedef struct _RsvgHandle RsvgHandle;

namespace dotwren {

// Whether the bytes are an SVG drawing, plain or gzip-compressed: its first kilobytes open an <svg> element.
bool isSvg(std::span<const std::uint8_t> bytes);

// An SVG drawing, drawn by librsvg at its own size: its width and height in their units, or its view
// box at 96 pixels per inch. The drawing loads nothing from outside the file (images, style sheets,
// other documents), except data: URLs within it. One thread draws it at a time.
class SvgPageSource : public PageSource {
public:
    // Throws the unreadable error, with the reason, for a drawing librsvg cannot read or that has
    // no size and draws nothing.
    static std::unique_ptr<PageSource> load(std::span<const std::uint8_t> bytes);

    PageSize size() const override { return m_size; }
    double dotsPerUnit() const override;
    void draw(cairo_t* context) const override;

private:
    SvgPageSource(GObjectPtr<RsvgHandle> handle, PageSize size);

    GObjectPtr<RsvgHandle> m_handle;
    PageSize m_size;
};

} // namespace dotwren
