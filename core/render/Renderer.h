#pragma once

#include "core/render/GreyCanvas.h"
#include "core/render/LabelLayout.h"
#include "core/render/MonoBitmap.h"
#include "core/render/PageSource.h"
#include "core/render/RowBand.h"
#include "core/settings/Options.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace dotwren {

// The printer's resolution: 8 dots per millimetre (203.2 dots per inch).
inline constexpr double dotsPerMM = 8.0;
// PDF points in a millimetre.
inline constexpr double pointsPerMM = 72 / 25.4;

// One black-and-white label per page of a PDF document or for an image, in page order.
// Throws what loadPages throws. Renders on the calling thread, which keeps the canvas memory.
std::vector<MonoBitmap> renderDocument(std::span<const std::uint8_t> bytes, const Options& opts);
// The same, each label handed on as it is rendered, so that only one is held at a time.
void renderDocument(
    std::span<const std::uint8_t> bytes, const Options& opts, const std::function<void(MonoBitmap)>& each);

// One page onto its label: trimmed, turned, scaled to fit, centred and made black and white.
MonoBitmap renderPage(const PageSource& page, const Options& opts);
// The same, drawn in memory that the caller keeps for its next pages: a page then costs no fresh
// pages from the system.
MonoBitmap renderPage(const PageSource& page, const Options& opts, CanvasMemory& memory);

// Draws the next band of the page's label, in grey, and appends its rows to the bitmap.
void drawLabelBand(
    const PageSource& page, const LabelLayout& layout, RowBand band, MonoBitmap& bitmap, CanvasMemory& memory);

} // namespace dotwren
