#include "links/base/ProcessStop.h"

#include <atomic>

namespace dotwren {

namespace {

// Lock-free, so that a signal handler may set it.
std::atomic<bool> stopRaised { false };
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

void ProcessStop::raise() { stopRaised.store(true); }

bool ProcessStop::raised() { return stopRaised.load(); }

} // namespace dotwren
