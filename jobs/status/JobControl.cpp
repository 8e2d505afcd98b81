#include "jobs/status/JobControl.h"

#include <atomic>

namespace dotwren {

namespace {

// Lock-free, so that a signal handler may raise it.
std::atomic<bool> cancelled = false;
static_assert(std::atomic<bool>::is_always_lock_free);

} // namespace

bool JobControl::isCancelled() { return cancelled.load(); }

void JobControl::cancel() { cancelled.store(true); }

void JobControl::reset() { cancelled.store(false); }

} // namespace dotwren
