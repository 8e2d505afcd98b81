#include "app/wizard/TestPreview.h"

#include "app/models/LabelImage.h"
#include "core/base/Log.h"
#include "core/render/Renderer.h"
#include "core/render/TestLabel.h"

#include <exception>
#include <mutex>

namespace dotwren {

QImage renderTestPreview(const Options& opts)
{
    // One preview at a time: a newer one replaces the older anyway, and fonts are looked up one at a time.
    static std::mutex rendering;
    std::lock_guard guard(rendering);
    try {
        const std::vector<std::uint8_t> pdf
            = makeTestPDF(opts.fallbackLabel, false, testLabelFooter(opts), opts.profile);
        std::vector<MonoBitmap> pages = renderDocument(pdf, opts);
        if (pages.empty())
            return {};
        return labelImage(std::make_shared<const MonoBitmap>(std::move(pages.front()))).value_or(QImage());
    } catch (const std::exception& error) {
        // The test step simply shows no preview; the log says why.
        say(std::string("Test label preview: ") + error.what());
        return {};
    } catch (...) {
        say("Test label preview: an exception that is not a std::exception");
        return {};
    }
}

} // namespace dotwren
