#include "jobs/base/PrintContent.h"

namespace dotwren {

PrintContent PrintContent::document(std::vector<std::uint8_t> bytes)
{
    PrintContent content(Kind::document);
    content.m_bytes = std::move(bytes);
    return content;
}

PrintContent PrintContent::documents(std::vector<std::vector<std::uint8_t>> files)
{
    PrintContent content(Kind::documents);
    content.m_files = std::move(files);
    return content;
}

PrintContent PrintContent::pages(std::vector<DocumentPages> documents)
{
    PrintContent content(Kind::pages);
    content.m_pages = std::move(documents);
    return content;
}

PrintContent PrintContent::labels(std::vector<MonoBitmap> labels)
{
    PrintContent content(Kind::labels);
    content.m_bitmaps = std::move(labels);
    return content;
}

} // namespace dotwren
