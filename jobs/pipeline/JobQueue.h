#pragma once

#include "core/base/SerialQueue.h"

namespace dotwren {

// The serial queue "dotwren.jobs" on which the front ends run print jobs, printer searches,
// connection checks and test prints, so that only one of them is under way at a time.
// Created on first use and kept for the life of the process.
SerialQueue& jobQueue();

} // namespace dotwren
