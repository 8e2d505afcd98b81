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
// Poppler objects belong to the thread that opened the document: draw on that thread only.
class PDFPageSource : public PageSource {
public:
    // Keeps a reference of its own to the page (and through it, to the document).
    explicit PDFPageSource(PopplerPage* page);

    // The pages of a PDF document in order, leaving out any the document cannot return.
    // Throws UserError: unreadable when the document cannot be opened (also when it needs a
    // password), emptyPDF when it has no pages.
    static std::vector<std::unique_ptr<PageSource>> load(std::span<const std::uint8_t> bytes);

    PageSize size() const override { return m_size; }
    double dotsPerUnit() const override;
    void draw(cairo_t* context) const override;

private:
    GObjectPtr<PopplerPage> m_page;
    PageSize m_size;
};

} // namespace dotwren
