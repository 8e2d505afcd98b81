#pragma once

#include "core/render/MonoBitmap.h"
#include "jobs/base/DocumentPages.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dotwren {

// What one job prints: the bytes of a PDF or image file, the bytes of several such files printed one
// after another, chosen pages of several files, or labels already rendered. Copies share what they
// hold, so keeping a job for "Try Again" or running it again costs no second copy of a large document.
class PrintContent {
public:
    enum class Kind { document, documents, pages, labels };

    static PrintContent document(std::vector<std::uint8_t> bytes);
    static PrintContent documents(std::vector<std::vector<std::uint8_t>> files);
    static PrintContent pages(std::vector<DocumentPages> documents);
    static PrintContent labels(std::vector<MonoBitmap> labels);

    Kind kind() const { return m_kind; }
    // The file's bytes of a document; empty for labels.
    const std::vector<std::uint8_t>& bytes() const { return m_parts->bytes; }
    // The files' bytes of several documents, in order; empty otherwise.
    const std::vector<std::vector<std::uint8_t>>& files() const { return m_parts->files; }
    // The documents and their pages of chosen pages, in order; empty otherwise.
    const std::vector<DocumentPages>& documentPages() const { return m_parts->pages; }
    // The rendered labels; empty for documents.
    const std::vector<MonoBitmap>& bitmaps() const { return m_parts->bitmaps; }

    bool operator==(const PrintContent& other) const
    {
        return m_kind == other.m_kind && (m_parts == other.m_parts || *m_parts == *other.m_parts);
    }

private:
    struct Parts {
        std::vector<std::uint8_t> bytes;
        std::vector<std::vector<std::uint8_t>> files;
        std::vector<DocumentPages> pages;
        std::vector<MonoBitmap> bitmaps;
        bool operator==(const Parts&) const = default;
    };

    PrintContent(Kind kind, Parts parts)
        : m_kind(kind)
        , m_parts(std::make_shared<const Parts>(std::move(parts)))
    {
    }

    Kind m_kind;
    std::shared_ptr<const Parts> m_parts;
};

} // namespace dotwren
