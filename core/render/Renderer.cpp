#include "core/render/Renderer.h"

#include "core/render/Binarize.h"
#include "core/render/ContentBounds.h"
#include "core/render/Pages.h"

namespace dotwren {

std::vector<MonoBitmap> renderDocument(std::span<const std::uint8_t> bytes, const Options& opts)
{
    std::vector<MonoBitmap> labels;
    renderDocument(bytes, opts, [&labels](MonoBitmap label) { labels.push_back(std::move(label)); });
    return labels;
}

void renderDocument(
    std::span<const std::uint8_t> bytes, const Options& opts, const std::function<void(MonoBitmap)>& each)
{
    // A thread that renders one document after another (a background worker, the job queue) keeps its
    // canvas memory for the next, since fresh memory for every document costs more in page faults than
    // drawing.
    thread_local CanvasMemory memory;
    const Pages pages = loadPages(bytes);
    for (const std::unique_ptr<PageSource>& page : pages)
        each(renderPage(*page, opts, memory));
}

MonoBitmap renderPage(const PageSource& page, const Options& opts)
{
    CanvasMemory memory;
    return renderPage(page, opts, memory);
}

// The trial rendering and the label's share one block of pixels.
MonoBitmap renderPage(const PageSource& page, const Options& opts, CanvasMemory& memory)
{
    const PageSize size = page.size();
    const PageRect content = opts.trim ? contentBounds(page, memory) : PageRect { 0, 0, size.width, size.height };
    const LabelLayout layout = LabelLayout::of(page, opts, content);
    MonoBitmap bitmap { layout.width, layout.height, {} };
    bitmap.pixels.reserve(size_t(layout.width) * layout.height);
    for (const RowBand& band : bandsOf(layout.width, layout.height))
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
    appendPixels(canvas, bitmap.pixels);
}

} // namespace dotwren
