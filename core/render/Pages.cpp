/*
 * Tells the kind of document from its bytes and turns it into pages: a PDF gives one source per
 * page, an image gives one source. The checks run in a fixed order, and each failure becomes a
 * UserError that says what the user can do.
 */
#include "core/render/Pages.h"

#include "core/base/UserError.h"
#include "core/render/ImageSource.h"
#include "core/render/PDFPageSource.h"
#include "core/render/SvgFonts.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace dotwren {

bool isPDF(std::span<const std::uint8_t> bytes)
{
    // At most the first 1024 bytes are searched, so "%PDF" after a few leading bytes still counts.
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 1024));
    return head.find("%PDF") != std::string_view::npos;
}

bool isPostScript(std::span<const std::uint8_t> bytes)
{
    const std::string_view postScript = "%!";
    return bytes.size() >= postScript.size() && std::equal(postScript.begin(), postScript.end(), bytes.begin());
}

const char* const convertPostScriptFirst
    = "Dotwren prints PDFs and images: convert PostScript to PDF first (for example with ps2pdf).";

Pages loadPages(std::span<const std::uint8_t> bytes)
{
    if (isPDF(bytes))
        return PDFPageSource::load(bytes);
    // Checked before decoding, so an SVG drawing is refused in a process that cannot draw its
    // text.
    if (!canDrawSvgText() && isSvg(bytes))
        throw UserError::unreadable.withDetails("SVG drawings need fonts, which this process has not loaded");
    if (std::optional<ImageSource> image = ImageSource::decode(bytes)) {
        Pages pages;
        pages.push_back(std::make_unique<ImageSource>(std::move(*image)));
        return pages;
    }
    // PostScript is only tried after image decoding has failed.
    if (isPostScript(bytes))
        throw UserError::needsSetup;
    throw UserError::unreadable.withDetails("It isn’t a PDF or an image.");
}

} // namespace dotwren
