/*
 * Opens the bytes with poppler without copying them and returns the document's title, or an empty
 * string when poppler cannot open them or there is none.
 */
#include "core/render/PdfTitle.h"

#include "core/render/GObjectPtr.h"

#include <poppler.h>

#include <memory>

namespace dotwren {

namespace {

struct GFreeText {
    void operator()(gchar* text) const { g_free(text); }
};

} // namespace

std::string pdfTitle(std::span<const std::uint8_t> bytes)
{
    GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
    const GObjectPtr<PopplerDocument> document(poppler_document_new_from_bytes(data, nullptr, nullptr));
    g_bytes_unref(data);
    if (!document)
        return {};
    // Frees the title with g_free on leaving, after it has been copied into the std::string.
    const std::unique_ptr<gchar, GFreeText> title(poppler_document_get_title(document.get()));
    return title ? std::string(title.get()) : std::string();
}

} // namespace dotwren
