#pragma once

namespace dotwren {

// The printer commands of the status menu, the printer pane and the recovery dispatch. They report
// through the status hub, the notifier and the settings, never through a window. All are called on the
// main thread; the first three return at once and do their work on the job queue.
class PrinterActions {
public:
    PrinterActions() = delete;

    static void printTestLabel();
    // The printer prints its own self-test page.
    static void selfTest();
    // Connects once to the remembered printer (or the first one found) and remembers it.
    static void checkConnection();
    // Forgets the printer remembered for the current printer model.
    static void forget();
};

} // namespace dotwren
