#pragma once

#include <functional>

namespace dotwren {

// Posts work to the Qt main thread's event loop; it runs in a later turn, also when posted from the
// main thread itself. Work is run in the order it was posted. Without an application object there is
// no main loop, and the work is dropped.
void runOnMain(std::function<void()> work);

} // namespace dotwren
