// The dotwren program with simulated Bluetooth printers in place of the system's, for the end-to-end
// tests only. Within reach: a MUNBYN printer "ITPP130B-5C2E", a device of another kind, a far device
// whose name tries to forge a line and colour the terminal, and a paired Phomemo PM-241-BT. When DOTWREN_SIM_OUT names
// a folder, what each printer received is left there once the command has ended: munbyn.bin with every byte written,
// munbyn-N.png and phomemo-N.png with each printed label; munbyn.live gets the MUNBYN printer's bytes as they
// arrive, so it holds them also when the process is killed.

#include "app/start/AppStart.h"
#include "core/base/BrokenPipes.h"
#include "core/base/FileBytes.h"
#include "core/encode/Preview.h"
#include "core/render/RenderChild.h"
#include "jobs/cli/EntryPoint.h"
#include "links/base/TimeScale.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimClassicHost.h"
#include "tests/support/SimulatedMunbyn.h"

#include <cstdlib>

using namespace dotwren;
using namespace dotwren::test;

namespace {

struct SimulatedWorld {
    std::shared_ptr<SimBleRadio> radio = SimBleRadio::install();
    std::shared_ptr<SimulatedMunbyn> munbyn = std::make_shared<SimulatedMunbyn>();
    Uuid munbynID;
    std::shared_ptr<SimClassicHost> classic = SimClassicHost::installed();
    std::shared_ptr<SimClassicDevice> phomemo;

    SimulatedWorld()
    {
        munbynID = radio->addDevice(SimBleDevice::munbyn("ITPP130B-5C2E", munbyn));

        SimBleDevice other;
        other.name = other.localName = "Kitchen Speaker";
        other.rssi = -80;
        other.services = {};
        radio->addDevice(other);

        SimBleDevice forger;
        forger.name = forger.localName = "Tag\r\n[2026-03-01 14:05:09] Job 99: Done: forged \x1b[31m\u202E";
        forger.rssi = -90;
        forger.services = {};
        radio->addDevice(forger);

        phomemo = classic->pair({ .name = "PM-241-BT_7D1A", .address = "DC:0D:30:12:7D:1A" });
    }

    void leaveIn(const std::string& folder) const
    {
        std::vector<std::uint8_t> received;
        for (const SimWrite& write : radio->writes(munbynID))
            received.insert(received.end(), write.bytes.begin(), write.bytes.end());
        writeFileBytes(folder + "/munbyn.bin", received);
        const std::vector<SimulatedMunbyn::Label> labels = munbyn->labels();
        for (size_t i = 0; i < labels.size(); ++i)
            writePNG(labels[i].bitmap, folder + "/munbyn-" + std::to_string(i + 1) + ".png");
        const std::vector<PrintedLabel>& printed = phomemo->printer().labels();
        for (size_t i = 0; i < printed.size(); ++i)
            writePNG(
                printed[i].bitmap(printed[i].bytesPerRow * 8), folder + "/phomemo-" + std::to_string(i + 1) + ".png");
    }
};

} // namespace

int main(int argc, char** argv)
{
    ignoreBrokenPipes();
    // This program lives apart from the render program.
    dotwren::RenderChild::setProgram(DOTWREN_RENDER_BINARY);
    // Searches and time-outs run twenty times faster than in the real program.
    setTimeScale(0.05);
    SimulatedWorld world;
    if (const char* folder = std::getenv("DOTWREN_SIM_OUT"))
        world.munbyn->copyInto(std::string(folder) + "/munbyn.live");
    const int status = runCommandLine(argc, argv, runApp);
    if (const char* folder = std::getenv("DOTWREN_SIM_OUT"))
        world.leaveIn(folder);
    return status;
}
