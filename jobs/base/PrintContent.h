#pragma once

#include "core/render/MonoBitmap.h"
#include "jobs/base/DocumentPages.h"

#include <cstdint>
#include <vector>

namespace dotwren {

// What one job prints: the bytes of a PDF or image file, the bytes of several such files printed one
// after another, chosen pages of several files, or labels already rendered.
class PrintContent {
public:
    enum class Kind { document, documents, pages, labels };

    static PrintContent document(std::vector<std::uint8_t> bytes);
    static PrintContent documents(std::vector<std::vector<std::uint8_t>> files);
    static PrintContent pages(std::vector<DocumentPages> documents);
    static PrintContent labels(std::vector<MonoBitmap> labels);

    Kind kind() const { return m_kind; }
    // The file's bytes of a document; empty for labels.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // The files' bytes of several documents, in order; empty otherwise.
    const std::vector<std::vector<std::uint8_t>>& files() const { return m_files; }
    // The documents and their pages of chosen pages, in order; empty otherwise.
    const std::vector<DocumentPages>& documentPages() const { return m_pages; }
    // The rendered labels; empty for documents.
    const std::vector<MonoBitmap>& bitmaps() const { return m_bitmaps; }

    bool operator==(const PrintContent&) const = default;

private:
    explicit PrintContent(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::vector<std::uint8_t>> m_files;
    std::vector<DocumentPages> m_pages;
    std::vector<MonoBitmap> m_bitmaps;
};

} // namespace dotwren
