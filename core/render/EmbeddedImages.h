#pragma once

#include <cstdint>
#include <span>

namespace dotwren {

// The pixel count of the largest image a PDF's pages draw, as poppler reads them: image objects and
// image masks, their soft masks, and inline images, in the pages' content, forms, patterns, Type 3
// glyphs and printed annotations, whatever way the size is written (by reference, in escaped names,
// abbreviated inline). Poppler decodes an image whole when it draws it, whatever size it is drawn
// at, so this is what a page may cost. Looking stops once an image passes `stopAbove`. 0 when the
// pages draw none or the bytes are no PDF poppler can open.
std::int64_t largestEmbeddedImage(std::span<const std::uint8_t> bytes, std::int64_t stopAbove);

// Whether largestEmbeddedImage would find an image past the bound. A look at the document's objects
// settles most documents without interpreting their pages: only one holding a stream with a size past
// the bound, or with what may be an inline image, has its pages interpreted.
bool drawsImageLargerThan(std::span<const std::uint8_t> bytes, std::int64_t bound);

} // namespace dotwren
