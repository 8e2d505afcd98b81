/*
 * Test helpers for batches. One runs the event loop until rendering stops. The other renders each
 * file again to list the label bitmaps a print would include.
 */
#include "tests/support/BatchRendered.h"

#include "app/models/BatchModel.h"
#include "core/render/Renderer.h"
#include "tests/support/MainLoop.h"

namespace dotwren::test {

bool waitUntilRendered(const BatchModel& batch)
{
    // False means the batch was still rendering after 120 seconds.
    return processUntil([&] { return !batch.isRendering(); }, std::chrono::seconds(120));
}

std::vector<MonoBitmap> includedLabels(const BatchModel& batch)
{
    std::vector<MonoBitmap> labels;
    for (const BatchFile& file : batch.files()) {
        // Files without labels are skipped before any rendering.
        if (file.labels().empty())
            continue;
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.data.constData()), size_t(file.data.size()));
        std::vector<MonoBitmap> pages = renderDocument(bytes, batch.renderOptions());
        for (const BatchLabel& label : file.labels()) {
            if (batch.isIncluded(label, file))
                labels.push_back(std::move(pages.at(size_t(label.page - 1))));
        }
    }
    return labels;
}

} // namespace dotwren::test
