#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dotwren {

// Some pages of a document, to print in the given order: the document's bytes, kept alive by their owner
// for as long as any copy exists, and the pages' indices from 0.
struct DocumentPages {
    std::shared_ptr<const void> owner;
    std::span<const std::uint8_t> bytes;
    std::vector<size_t> pages;

    bool operator==(const DocumentPages& other) const;
};

} // namespace dotwren
