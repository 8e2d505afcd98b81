#pragma once

#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <vector>

namespace dotwren {

// What one job prints: the bytes of a PDF or image file, or labels already rendered.
class PrintContent {
public:
    enum class Kind { document, labels };

    static PrintContent document(std::vector<std::uint8_t> bytes);
    static PrintContent labels(std::vector<MonoBitmap> labels);

    Kind kind() const { return m_kind; }
    // The file's bytes of a document; empty for labels.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    // The rendered labels; empty for a document.
    const std::vector<MonoBitmap>& bitmaps() const { return m_bitmaps; }

    bool operator==(const PrintContent&) const = default;

private:
    explicit PrintContent(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    std::vector<std::uint8_t> m_bytes;
    std::vector<MonoBitmap> m_bitmaps;
};

} // namespace dotwren
