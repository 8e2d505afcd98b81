#include "core/render/PDFPageSource.h"

#include "core/base/UserError.h"
#include "core/render/EmbeddedImages.h"
#include "core/render/ImageBound.h"

#include <poppler.h>

#include <string>

namespace dotwren {

namespace {

// Why poppler could not open the document, in words for the user.
std::string openFailure(const GError* error)
{
    if (error && error->domain == POPPLER_ERROR && error->code == POPPLER_ERROR_ENCRYPTED)
        return "The PDF is locked with a password. Save a copy without one.";
    const std::string cause = error && error->message ? std::string(" (") + error->message + ")" : "";
    return "The PDF is damaged" + cause + ". Save or download it again.";
}

} // namespace

std::vector<std::unique_ptr<PageSource>> PDFPageSource::load(std::span<const std::uint8_t> bytes)
{
    // Each render thread decodes such an image whole: refused before poppler reads it.
    if (largestEmbeddedImage(bytes) > maxImagePixels)
        throw UserError::unreadable.withDetails(
            "The PDF holds an image too large to print (more than 64 megapixels). Save it with smaller images.");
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
        throw UserError::unreadable.withDetails(why);

    const int count = poppler_document_get_n_pages(document.get());
    if (count <= 0)
        throw UserError::emptyPDF;
    std::vector<std::unique_ptr<PageSource>> pages;
    for (int index = 0; index < count; ++index) {
        GObjectPtr<PopplerPage> page(poppler_document_get_page(document.get(), index));
        if (page)
            pages.push_back(std::make_unique<PDFPageSource>(page.get()));
    }
    // A page tree that loops or points nowhere gives no page: there is nothing to print.
    if (pages.empty())
        throw UserError::unreadable.withDetails(
            "The PDF is damaged: none of its pages can be read. Save or download it again.");
    return pages;
}

PDFPageSource::PDFPageSource(PopplerPage* page)
    : m_page(POPPLER_PAGE(g_object_ref(page)))
{
    // Poppler gives the crop box with height and width swapped for a page turned by 90 or 270 degrees.
    poppler_page_get_size(page, &m_size.width, &m_size.height);
}

double PDFPageSource::dotsPerUnit() const { return 8 * 25.4 / 72; }

void PDFPageSource::draw(cairo_t* context) const
{
    // Poppler maps the crop box, with the page's own rotation, onto (0, 0) to size with y running down.
    cairo_save(context);
    cairo_rectangle(context, 0, 0, m_size.width, m_size.height);
    cairo_clip(context);
    cairo_translate(context, 0, m_size.height);
    cairo_scale(context, 1, -1);
    // As a print draws it: annotations and form fields meant for print, and no text index kept per page.
    poppler_page_render_for_printing(m_page.get(), context);
    cairo_restore(context);
}

} // namespace dotwren
