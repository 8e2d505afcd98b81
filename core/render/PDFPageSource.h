#pragma once

#include "core/render/GObjectPtr.h"
#include "core/render/PageSource.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

// Kept out of this header: glib's headers clash with Qt's keywords.
typedef struct _PopplerPage PopplerPage;
typedef struct _PopplerDocument PopplerDocument;

namespace dotwren {

// The page object a document's pages are drawn with. Poppler's screen drawing keeps the text of
// the page it draws (over half a megabyte for a page of text) as long as the page object lives:
// the pages of a document share one, made afresh for each page drawn, so that only the page being
// drawn holds its text. Poppler's objects are not safe to use from two threads at once: pages of one
// document drawn on several threads take turns under the lock.
struct DrawingPage {
    GObjectPtr<PopplerDocument> document;
    int index = -1;
    GObjectPtr<PopplerPage> page;
    std::mutex lock;
};

// A page of a PDF document. Its size is the crop box, turned by the page's rotation. Pages of one
// document may be drawn from several threads; they are drawn one at a time.
class PDFPageSource : public PageSource {
public:
    // Reads the size of the page, and draws it through the document's shared page object.
    PDFPageSource(PopplerPage* page, int index, std::shared_ptr<DrawingPage> drawing);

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
    PopplerPage* drawingPage() const;

    int m_index;
    std::shared_ptr<DrawingPage> m_drawing;
    PageSize m_size;
};

} // namespace dotwren
