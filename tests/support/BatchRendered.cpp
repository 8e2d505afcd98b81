#include "tests/support/BatchRendered.h"

#include "app/models/BatchModel.h"
#include "tests/support/MainLoop.h"

namespace dotwren::test {

bool waitUntilRendered(const BatchModel& batch)
{
    return processUntil([&] { return !batch.isRendering(); }, std::chrono::seconds(120));
}

} // namespace dotwren::test
