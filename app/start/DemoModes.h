#pragma once

#include "core/settings/Options.h"

#include <string>
#include <vector>

namespace dotwren {

// The demonstration modes: sample states of the status item, the setup assistant and the print
// window for screenshots. They write sample values into the stored settings and the shared models.

// Whether the run stages any of them: such a run is an instance of its own beside a running
// application, and serves no print jobs.
bool isDemonstration(const Options& opts);

// "printing", "error", "ready" or "notsetup" (which leaves the status alone); the printer is named
// ITPP130B_4F2A and the queue counts as installed except for "notsetup".
void applyDemoStatus(const std::string& mode);
// The assistant on a step with sample printers: "connect", "connect-found", "connect-failed",
// "labels", "add", "test", "done", "walk" (every step once, a second apart); anything else welcome.
void showDemoWizard(const std::string& mode);
// The print window with the files; "print" prints them once rendered.
void showDemoBatch(const std::string& mode, const std::vector<std::string>& files);
// The print window with the files, on the Printer pane with found printers ("printer-found") or the
// not-found failure ("printer-failed"), on the Settings pane ("settings"), else on the Print pane.
void showDemoWindow(const std::string& mode, const std::vector<std::string>& files);

} // namespace dotwren
