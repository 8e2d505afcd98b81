#pragma once

#include <string>

namespace dotwren {

// Sends standard error, and with it the log, Qt's warnings and the libraries' messages, to the log file,
// unless standard error is a terminal. A log above 1,000,000 bytes is started afresh. Failures are
// ignored: the log then stays where standard error points.
void redirectLogToFile();

// The same for a start that ends before it runs (the running copy does not answer): its lines join the
// running copy's log, which it neither starts afresh nor marks as started.
void appendLogToFile();

} // namespace dotwren
