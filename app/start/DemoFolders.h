#pragma once

namespace dotwren {

// A demonstration run writes sample values into the settings and may change more through its windows:
// it works on a copy of the settings, in configuration, data and state folders of its own that are
// removed when the process ends, so that a running application's settings stay as they are. They lie
// in $XDG_RUNTIME_DIR, or in the temporary folder without one.
void useDemoFolders();

} // namespace dotwren
