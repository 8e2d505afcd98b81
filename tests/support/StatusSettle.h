#pragma once

#include "jobs/status/StatusCenter.h"

#include <functional>

namespace dotwren::test {

// Runs the main loop until every observer of the status hub has seen the changes made so far.
// Observers registered before the first call run before it returns.
void settleStatus();

// Changes the status and waits for the observers, as the main thread sees it after a job's update.
void updateStatus(const std::function<void(StatusCenter::Snapshot&)>& change);

} // namespace dotwren::test
