#include "core/render/Pages.h"

#include "core/base/UserError.h"
#include "core/render/ImageSource.h"
#include "core/render/PDFPageSource.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace dotwren {

bool isPDF(std::span<const std::uint8_t> bytes)
{
    const std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 1024));
    return head.find("%PDF") != std::string_view::npos;
}

Pages loadPages(std::span<const std::uint8_t> bytes)
{
    if (isPDF(bytes))
        return PDFPageSource::load(bytes);
    if (std::optional<ImageSource> image = ImageSource::decode(bytes)) {
        Pages pages;
        pages.push_back(std::make_unique<ImageSource>(std::move(*image)));
        return pages;
    }
    const std::string_view postScript = "%!";
    if (bytes.size() >= postScript.size() && std::equal(postScript.begin(), postScript.end(), bytes.begin()))
        throw UserError::needsSetup;
    throw UserError::unreadable.withDetails("It isn’t a PDF or an image.");
}

} // namespace dotwren
