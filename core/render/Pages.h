#pragma once

#include "core/render/PageSource.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace dotwren {

using Pages = std::vector<std::unique_ptr<PageSource>>;

// Whether the bytes are taken for a PDF: "%PDF" occurs within their first 1024 bytes.
bool isPDF(std::span<const std::uint8_t> bytes);

// Whether the bytes are taken for PostScript: they begin with "%!".
bool isPostScript(std::span<const std::uint8_t> bytes);

// What a user who chose a PostScript file is told; from the printer queue PostScript asks for setup again.
extern const char* const convertPostScriptFirst;

// The pages of a PDF document, or the first image of an image file, in order. PDF pages read the
// bytes in place: the bytes must outlive the pages.
// Throws UserError: unreadable (also for an SVG drawing in a process that cannot draw its text),
// emptyPDF, or needsSetup for PostScript.
Pages loadPages(std::span<const std::uint8_t> bytes);

} // namespace dotwren
