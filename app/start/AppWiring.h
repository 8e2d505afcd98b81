#pragma once

#include "core/settings/Options.h"

namespace dotwren {

// Who talks to whom in the desktop application, connected once by the start-up after the status is known
// and before the first window opens: the desktop's requests reach the delegate, the assistant and the
// print window follow each other, the status item reaches the print window, and every recovery reaches
// the one dispatcher; a setting not saved reaches an alert. The windows themselves are still made when they
// first open.
void wireApplication(const Options& opts);

// The assistant and the print window with each other, and the status menu's calls to the print window.
// Part of the above; once per process, a later call does nothing.
void wireWindows();

// The recoveries chosen in a notice and in the print window's notices go to the one dispatcher; the
// status menu calls it directly. A desktop without a Bluetooth or printer settings program gets an alert. Part of
// the above.
void routeRecoveries();

// A settings write that failed shows an alert with the file and the reason. Part of the above.
void reportUnsavedSettings();

} // namespace dotwren
