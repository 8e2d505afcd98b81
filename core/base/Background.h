#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dotwren {

// The process's one background facility: a shared pool of workers, lanes on it for work of one purpose,
// and one wait at exit. Every worker carries the name of what it runs while it runs it (the system keeps
// 15 characters), so a thread list tells what the process is doing.
//
// Where the process's background work goes:
// - runInBackground: blocking work that needs no order, such as a query of the system's Bluetooth service,
//   a system tool, the assistant's preview, a settings check;
// - a BackgroundLane: work of one purpose started in order, a few at a time: the print window's page
//   renders ("dotwren.batch") and the files it reads ("dotwren.intake"), both below the main thread;
// - a SerialQueue, a thread with a Qt event loop of its own, where Qt objects must live on it: the job
//   queue (print jobs, printer searches, connection checks and the adapter power watch), each printer
//   link's own queue (BLE, Classic), and the announcements, notifications and speech;
// - a RenderChild's process: the labels of a document, rendered under limits ahead of their reader;
// - threads of their own, for waits that last as long as something outside runs: the job server's
//   accept loop, for the life of the process, and the wait for a program the desktop launcher started.
//
// The pool is made on first use and never destroyed. It waits once at exit, for all the work given so
// far: when the application object goes if there is one then, otherwise when the process returns from
// main, so that no work reports to what is already torn down. Work must not throw.

// How a lane's workers stand beside the main thread.
enum class BackgroundPriority { normal, belowMain };

// The niceness the pool adds for work below the main thread.
inline constexpr int belowMainNiceness = 5;

// Runs the work on the pool; purpose names the worker while it runs.
void runInBackground(std::string purpose, std::function<void()> work);

// Returns once all the work given to the pool so far, in lanes too, has run.
void waitForBackgroundWork();

// One purpose's work on the pool: started in the order given, at most width pieces at once. Destroying
// the lane drops what has not started and waits for what has; it must not be destroyed by its own work.
class BackgroundLane {
public:
    BackgroundLane(std::string purpose, int width = 1, BackgroundPriority priority = BackgroundPriority::normal);
    ~BackgroundLane();
    BackgroundLane(const BackgroundLane&) = delete;
    BackgroundLane& operator=(const BackgroundLane&) = delete;

    void async(std::function<void()> work);
    // Drops the work not yet started and waits for the rest; work given afterwards is dropped too.
    void stop();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace dotwren
