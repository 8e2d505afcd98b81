#pragma once

#include "core/render/MonoBitmap.h"

#include <vector>

namespace dotwren {
class BatchModel;
}

namespace dotwren::test {

// Runs the main event loop until no file of the batch is rendering. The renders are real and slow down
// with the machine's load, so the limit is generous: it only bounds a hang.
bool waitUntilRendered(const BatchModel& batch);

// The labels a print of the batch sends, copies not counted: each file's included pages, rendered whole
// with renderDocument at the batch's options.
std::vector<MonoBitmap> includedLabels(const BatchModel& batch);

} // namespace dotwren::test
