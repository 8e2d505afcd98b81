/*
 * Holds the app-mode flag in one atomic, which any thread may read.
 */
#include "jobs/status/AppMode.h"

#include <atomic>

namespace dotwren {

namespace {
std::atomic<bool> appMode { false };
}

bool isAppMode() { return appMode.load(); }

void setAppMode(bool on) { appMode.store(on); }

} // namespace dotwren
