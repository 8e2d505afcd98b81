/*
 * Each factory fills only the Parts field its kind uses and leaves the others empty. The input is
 * moved in, so the bytes are not copied.
 */
#include "jobs/base/PrintContent.h"

namespace dotwren {

PrintContent PrintContent::document(std::vector<std::uint8_t> bytes)
{
    Parts parts;
    parts.bytes = std::move(bytes);
    return PrintContent(Kind::document, std::move(parts));
}

PrintContent PrintContent::documents(std::vector<std::vector<std::uint8_t>> files)
{
    Parts parts;
    parts.files = std::move(files);
    return PrintContent(Kind::documents, std::move(parts));
}

PrintContent PrintContent::pages(std::vector<DocumentPages> documents)
{
    Parts parts;
    parts.pages = std::move(documents);
    return PrintContent(Kind::pages, std::move(parts));
}

PrintContent PrintContent::labels(std::vector<MonoBitmap> labels)
{
    Parts parts;
    parts.bitmaps = std::move(labels);
    return PrintContent(Kind::labels, std::move(parts));
}

} // namespace dotwren
