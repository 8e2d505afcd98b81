#include "core/render/Renderer.h"

#include "core/render/Binarize.h"
#include "core/render/ContentBounds.h"
#include "core/render/DocumentRender.h"
#include "core/render/Pages.h"

#include <thread>

namespace dotwren {

std::vector<MonoBitmap> renderDocument(std::span<const std::uint8_t> bytes, const Options& opts)
{
    return renderDocument(bytes, opts, int(std::thread::hardware_concurrency()));
}

std::vector<MonoBitmap> renderDocument(std::span<const std::uint8_t> bytes, const Options& opts, int threads)
{
    const Pages pages = loadPages(bytes);
    if (threads > 1)
        return DocumentRender(bytes, opts, pages).run(threads);
    std::vector<MonoBitmap> labels;
    for (const auto& page : pages)
        labels.push_back(renderPage(*page, opts, bandsPerPage(pages.size())));
    return labels;
}

MonoBitmap renderPage(const PageSource& page, const Options& opts, int bands)
{
    const PageSize size = page.size();
    const PageRect content = opts.trim ? contentBounds(page, bands) : PageRect { 0, 0, size.width, size.height };
    const LabelLayout layout = LabelLayout::of(page, opts, content);
    MonoBitmap bitmap { layout.width, layout.height, std::vector<std::uint8_t>(size_t(layout.width) * layout.height) };
    CanvasMemory memory;
    for (const RowBand& band : bandsOf(layout.height, bands))
        drawLabelBand(page, layout, band, bitmap, memory);
    binarize(bitmap, opts.threshold, opts.dither);
    return bitmap;
}

void drawLabelBand(
    const PageSource& page, const LabelLayout& layout, RowBand band, MonoBitmap& bitmap, CanvasMemory& memory)
{
    GreyCanvas canvas(layout.width, layout.height, band, memory);
    cairo_t* context = canvas.context();
    layout.apply(context);
    if (cairo_status(context) == CAIRO_STATUS_SUCCESS)
        page.draw(context);
    pixelsOf(canvas, std::span(bitmap.pixels).subspan(size_t(band.first) * layout.width));
}

} // namespace dotwren
