#pragma once

namespace dotwren {

// The alert before quitting while a label prints, over the other windows; true when the user chose
// "Quit and Stop Printing". Cancel is the default and the escape answer.
bool askToQuitWhilePrinting();

} // namespace dotwren
