#include "core/render/EmbeddedImages.h"

// Poppler's own document model and content interpreter: the interpreter finds every image a page
// draws just as the renderer will, and hands over its size without the pixels being read.
#include <Gfx.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>

#include <algorithm>
#include <memory>

namespace dotwren {

namespace {

// Patterns drawn inside patterns deeper than this are not looked into: poppler's renderer gives up
// long before that.
constexpr int maxPatternDepth = 16;

void quiet(ErrorCategory, Goffset, const char*) { }

// An output device that draws nothing and keeps the largest image size offered to it.
class ImageSizes : public OutputDev {
public:
    ImageSizes(PDFDoc& doc, std::int64_t stopAbove)
        : m_doc(doc)
        , m_stopAbove(stopAbove)
    {
    }

    std::int64_t largest() const { return m_largest; }
    // Poppler's test for giving up on a page: an image has passed the bound.
    static bool enough(void* sizes)
    {
        const auto* self = static_cast<const ImageSizes*>(sizes);
        return self->m_largest > self->m_stopAbove;
    }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    // Type 3 glyphs are small content streams of their own, and may draw images.
    bool interpretType3Chars() override { return true; }
    // Poppler would otherwise draw each tile of a pattern in turn: one look at the cell is enough.
    bool useTilingPatternFill() override { return true; }

    // libpoppler does not export the pattern's type information, which the check of dynamic types
    // (a sanitizer's, in the tests' builds) would need.
    __attribute__((no_sanitize("vptr"))) bool tilingPatternFill(GfxState*, Gfx* gfx, Catalog*,
        GfxTilingPattern* pattern, const double*, int, int, int, int, double, double) override
    {
        if (m_patternDepth >= maxPatternDepth)
            return true;
        ++m_patternDepth;
        const double* bbox = pattern->getBBox();
        const PDFRectangle box(bbox[0], bbox[1], bbox[2], bbox[3]);
        Gfx cell(&m_doc, this, pattern->getResDict(), &box, nullptr, &ImageSizes::enough, this, gfx);
        cell.display(pattern->getContentStream());
        --m_patternDepth;
        return true;
    }

    void drawImageMask(GfxState*, Object*, Stream*, int width, int height, bool, bool, bool) override
    {
        offer(width, height);
    }
    void setSoftMaskFromImageMask(GfxState*, Object*, Stream*, int width, int height, bool, bool, double*) override
    {
        offer(width, height);
    }
    void drawImage(
        GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool, const int*, bool) override
    {
        offer(width, height);
    }
    void drawMaskedImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool, Stream*,
        int maskWidth, int maskHeight, bool, bool) override
    {
        offer(width, height);
        offer(maskWidth, maskHeight);
    }
    void drawSoftMaskedImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool, Stream*,
        int maskWidth, int maskHeight, GfxImageColorMap*, bool) override
    {
        offer(width, height);
        offer(maskWidth, maskHeight);
    }

private:
    void offer(int width, int height) { m_largest = std::max(m_largest, std::int64_t(width) * height); }

    PDFDoc& m_doc;
    const std::int64_t m_stopAbove;
    std::int64_t m_largest = 0;
    int m_patternDepth = 0;
};

} // namespace

std::int64_t largestEmbeddedImage(std::span<const std::uint8_t> bytes, std::int64_t stopAbove)
{
    // Poppler's global state, counted, as poppler-glib holds it for each open document: while one is
    // open this costs nothing.
    const GlobalParamsIniter globals(quiet);
    // The document reads the bytes in place.
    auto* stream
        = new MemStream(reinterpret_cast<const char*>(bytes.data()), 0, Goffset(bytes.size()), Object(objNull));
    PDFDoc doc(stream);
    if (!doc.isOk())
        return 0;
    ImageSizes sizes(doc, stopAbove);
    for (int page = 1; page <= doc.getNumPages() && !ImageSizes::enough(&sizes); ++page)
        doc.displayPage(&sizes, page, 72, 72, 0, false, true, true, &ImageSizes::enough, &sizes);
    return sizes.largest();
}

} // namespace dotwren
