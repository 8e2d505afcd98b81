#pragma once

namespace dotwren {

// The process ends only through endProcess(), which destroys nothing under the threads that still run.
// Libraries may call exit() all the same (Qt and Xlib do when the X server goes away): its clean-up then
// aborts, and the sanitizers' leak check aborts too. From now on such an exit ends the process as
// endProcess() does, with the library's status.
void endQuicklyOnLibraryExit();

} // namespace dotwren
