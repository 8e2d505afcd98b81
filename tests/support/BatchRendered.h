#pragma once

namespace dotwren {
class BatchModel;
}

namespace dotwren::test {

// Runs the main event loop until no file of the batch is rendering. The renders are real and slow down
// with the machine's load, so the limit is generous: it only bounds a hang.
bool waitUntilRendered(const BatchModel& batch);

} // namespace dotwren::test
