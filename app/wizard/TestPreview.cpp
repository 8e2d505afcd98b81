#include "app/wizard/TestPreview.h"

#include "app/models/LabelImage.h"
#include "core/render/Renderer.h"
#include "core/render/TestLabel.h"

namespace dotwren {

QImage renderTestPreview(const Options& opts)
{
    try {
        const std::vector<std::uint8_t> pdf
            = makeTestPDF(opts.fallbackLabel, false, testLabelFooter(opts), opts.profile);
        std::vector<MonoBitmap> pages = renderDocument(pdf, opts);
        if (pages.empty())
            return {};
        return labelImage(std::make_shared<const MonoBitmap>(std::move(pages.front()))).value_or(QImage());
    } catch (...) {
        // The test step simply shows no preview.
        return {};
    }
}

} // namespace dotwren
