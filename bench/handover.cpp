// A later start handing a file to the running application, as the file manager does it on a busy machine:
// the real program, whole processes, on an X server (Xvfb) and a session bus of their own, with eight
// processes that keep the processors busy beside it. Each round times `dotwren version` (what any start
// costs) and then `dotwren app FILE` from exec to exit, and waits until the running application has
// rendered the file, so that only hand-overs that arrived count. Prints figures; asserts nothing.
//
// handover [PROGRAM]: PROGRAM is the dotwren to measure, this build's by default.
#include "bench/BenchDesktop.h"
#include "bench/MainThreadTiming.h"
#include "bench/ProcessTiming.h"
#include "core/base/FileBytes.h"
#include "core/base/XdgFolders.h"
#include "core/settings/Settings.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/TempHome.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <cstdio>
#include <fstream>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

using namespace dotwren;
using namespace dotwren::bench;
using namespace dotwren::test;

namespace {

constexpr int rounds = 21;
constexpr int busyProcesses = 8;
constexpr auto limit = std::chrono::seconds(60);

// The running application logs each rendered document to its log file.
int renderedDocuments()
{
    const std::vector<std::uint8_t> bytes = readFileBytes(logFilePath());
    const std::string log(bytes.begin(), bytes.end());
    const std::string line = "] Print: rendered ";
    int count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++count;
    return count;
}

bool awaitRendered(int count)
{
    const Clock::time_point start = Clock::now();
    while (renderedDocuments() < count && Clock::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return renderedDocuments() >= count;
}

bool applicationRuns() { return QDBusConnection::sessionBus().interface()->isServiceRegistered("org.orvenal.Dotwren"); }

std::vector<pid_t> startBusyProcesses()
{
    std::vector<pid_t> busy;
    for (int i = 0; i < busyProcesses; ++i)
        if (const pid_t pid = fork(); pid == 0) {
            // Ends with this program, however it ends.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile unsigned long spin = 0;
            while (true)
                spin = spin + 1;
        } else if (pid > 0)
            busy.push_back(pid);
    return busy;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string program = argc > 1 ? argv[1] : DOTWREN_BINARY;
    BenchDesktop desktop(argc, argv);
    if (!desktop.ready())
        return 1;
    const std::string document = makeTempDir("documents") + "/label.pdf";
    writeFileBytes(document, labelPdf(1));
    // No assistant: the running application waits with its status item alone, as it does day to day.
    Settings::setSetupFinished(true);
    const pid_t running = spawnQuiet(program, { "dotwren", "app", "--port", "0" });
    const Clock::time_point start = Clock::now();
    while (!applicationRuns() && Clock::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!applicationRuns()) {
        std::printf("the running application did not start\n");
        stop(running);
        return 1;
    }

    const std::vector<pid_t> busy = startBusyProcesses();
    std::vector<double> versions;
    std::vector<double> versionsCpu;
    std::vector<double> handOvers;
    std::vector<double> handOversCpu;
    for (int round = 0; round < rounds; ++round) {
        const TimedRun version = timedRun(program, { "dotwren", "version" });
        versions.push_back(version.ms);
        versionsCpu.push_back(version.cpuMs);
        const TimedRun handOver = timedRun(program, { "dotwren", "app", document });
        if (handOver.exitedWithZero && awaitRendered(int(handOvers.size()) + 1)) {
            handOvers.push_back(handOver.ms);
            handOversCpu.push_back(handOver.cpuMs);
        }
    }
    for (const pid_t pid : busy)
        stop(pid);
    stop(running);

    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    std::printf("%s, %d busy processes beside it; load average %s\n", program.c_str(), busyProcesses,
        load.substr(0, load.find(' ', load.find(' ', load.find(' ') + 1) + 1)).c_str());
    std::printf("%-44s %8s %8s %8s %8s %11s\n", "exec to exit over the same rounds", "median", "p90", "min", "max",
        "CPU median");
    const auto row = [](const char* name, const std::vector<double>& values, const std::vector<double>& cpu) {
        std::printf("%-44s %5.0f ms %5.0f ms %5.0f ms %5.0f ms %8.0f ms\n", name, percentile(values, 0.5),
            percentile(values, 0.9), percentile(values, 0), percentile(values, 1), percentile(cpu, 0.5));
    };
    row("dotwren version", versions, versionsCpu);
    row("dotwren app FILE, handed over (goal < 150)", handOvers, handOversCpu);
    std::printf("hand-overs received by the running application: %zu of %d\n", handOvers.size(), rounds);
    return int(handOvers.size()) == rounds ? 0 : 1;
}
