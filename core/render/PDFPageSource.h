#pragma once

#include "core/render/GObjectPtr.h"
#include "core/render/PageSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Kept out of this header: glib's headers clash with Qt's keywords.
typedef struct _PopplerPage PopplerPage;

namespace dotwren {

// A page of a PDF document. Its size is the crop box, turned by the page's rotation.
// Poppler objects are not safe to use from two threads at once: one thread draws a document's pages.
class PDFPageSource : public PageSource {
public:
    // Keeps a reference of its own to the page (and through it, to the document).
    explicit PDFPageSource(PopplerPage* page);

    // The pages of a PDF document in order, leaving out any the document cannot return. They read the
    // bytes in place: the bytes must outlive the pages.
    // Throws UserError: unreadable when the document cannot be opened (also when it needs a
    // password), when it returns none of its pages, or when it holds an image larger than image
    // files may be; emptyPDF when it has no pages.
    static std::vector<std::unique_ptr<PageSource>> load(std::span<const std::uint8_t> bytes);

    PageSize size() const override { return m_size; }
    double dotsPerUnit() const override;
    void draw(cairo_t* context) const override;

private:
    GObjectPtr<PopplerPage> m_page;
    PageSize m_size;
};

} // namespace dotwren
