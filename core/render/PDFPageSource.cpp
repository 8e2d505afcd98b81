#include "core/render/PDFPageSource.h"

#include "core/base/UserError.h"
#include "core/render/EmbeddedImages.h"
#include "core/render/ImageBound.h"

#include <poppler.h>

#include <string>

namespace dotwren {

namespace {

// Why poppler could not open the document, in words for the user. Poppler's own text ("PDF document is
// damaged") says nothing more, and is left out.
std::string openFailure(const GError* error)
{
    if (error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED)
        return "The PDF is locked with a password. Save a copy without one.";
    return "The PDF is damaged. Save or download it again.";
}

} // namespace

std::vector<std::unique_ptr<PageSource>> PDFPageSource::load(std::span<const std::uint8_t> bytes)
{
    // The caller keeps the bytes while the pages live, so every load reads them in place: render
    // threads that each open the document do not each hold a copy of a long file.
    GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
    GError* error = nullptr;
    GObjectPtr<PopplerDocument> document(poppler_document_new_from_bytes(data, nullptr, &error));
    g_bytes_unref(data);
    const std::string why = openFailure(error);
    if (error)
        g_error_free(error);
    if (!document)
        throw UserError::unprintable(why);
    // Each render thread decodes such an image whole: refused before poppler reads it.
    if (drawsImageLargerThan(bytes, maxImagePixels))
        throw UserError::unprintable(
            "The PDF holds an image too large to print (more than 64 megapixels). Save it with smaller images.");

    const int count = poppler_document_get_n_pages(document.get());
    if (count <= 0)
        throw UserError::emptyPDF;
    const auto drawing = std::make_shared<DrawingPage>(std::move(document));
    std::vector<std::unique_ptr<PageSource>> pages;
    for (int index = 0; index < count; ++index) {
        GObjectPtr<PopplerPage> page(poppler_document_get_page(drawing->document.get(), index));
        if (page)
            pages.push_back(std::make_unique<PDFPageSource>(page.get(), index, drawing));
    }
    // A page tree that loops or points nowhere gives no page: there is nothing to print.
    if (pages.empty())
        throw UserError::unprintable("The PDF is damaged: none of its pages can be read. Save or download it again.");
    return pages;
}

namespace {

// As a print shows them: annotations and form fields flagged for print, and never a link's box. The
// screen drawing goes by the flags of the loaded document, which are changed to say so.
void flagAnnotationsAsPrinted(PopplerPage* page)
{
    GList* mapping = poppler_page_get_annot_mapping(page);
    for (GList* item = mapping; item; item = item->next) {
        PopplerAnnot* annotation = static_cast<PopplerAnnotMapping*>(item->data)->annot;
        const int flags = poppler_annot_get_flags(annotation);
        const bool printed = (flags & POPPLER_ANNOT_FLAG_PRINT) && !(flags & POPPLER_ANNOT_FLAG_HIDDEN)
            && poppler_annot_get_annot_type(annotation) != POPPLER_ANNOT_LINK;
        const int shown = printed ? flags & ~POPPLER_ANNOT_FLAG_NO_VIEW : flags | POPPLER_ANNOT_FLAG_HIDDEN;
        if (shown != flags)
            poppler_annot_set_flags(annotation, PopplerAnnotFlag(shown));
    }
    poppler_page_free_annot_mapping(mapping);
}

} // namespace

PDFPageSource::PDFPageSource(PopplerPage* page, int index, std::shared_ptr<DrawingPage> drawing)
    : m_index(index)
    , m_drawing(std::move(drawing))
{
    // Poppler gives the crop box with height and width swapped for a page turned by 90 or 270 degrees.
    poppler_page_get_size(page, &m_size.width, &m_size.height);
}

double PDFPageSource::dotsPerUnit() const { return 8 * 25.4 / 72; }

// The page before's object goes, and its text with it.
PopplerPage* PDFPageSource::drawingPage() const
{
    DrawingPage& drawing = *m_drawing;
    if (drawing.index != m_index || !drawing.page) {
        drawing.page.reset(poppler_document_get_page(drawing.document.get(), m_index));
        drawing.index = m_index;
        if (drawing.page)
            flagAnnotationsAsPrinted(drawing.page.get());
    }
    return drawing.page.get();
}

void PDFPageSource::draw(cairo_t* context) const
{
    PopplerPage* page = drawingPage();
    if (!page)
        return;
    // Poppler maps the crop box, with the page's own rotation, onto (0, 0) to size with y running down.
    cairo_save(context);
    cairo_rectangle(context, 0, 0, m_size.width, m_size.height);
    cairo_clip(context);
    cairo_translate(context, 0, m_size.height);
    cairo_scale(context, 1, -1);
    // As the screen draws it, not as poppler's print mode does: strokes thinner than a pixel are drawn
    // one pixel wide (zero-width ones too), and an image drawn smaller than its pixels is averaged
    // instead of sampled pixel by pixel. Images magnified four times or more keep their hard edges.
    poppler_page_render(page, context);
    cairo_restore(context);
}

} // namespace dotwren
