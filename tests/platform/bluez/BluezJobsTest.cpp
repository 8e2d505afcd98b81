#include "core/base/FileBytes.h"
#include "core/settings/PrinterProfile.h"
#include "links/ble/BLEPrinter.h"
#include "links/classic/ClassicPrinter.h"
#include "links/connection/TimeScale.h"

#include "tests/support/BluezWorld.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PhomemoTestJob.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleJob.h"
#include "tests/support/TempHome.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace dotwren::test {
namespace {

Uuid idOf(const std::string& address) { return *PrinterProfile::classicID(address); }

FakeBluez::Setup printers()
{
    FakeBluez::Setup setup;
    setup.le = { FakeBluez::LeDevice() };
    setup.paired = { FakeBluez::PairedDevice() };
    return setup;
}

// How many labels each simulated printer has printed whole.
std::size_t leLabels(BluezWorld& world, const FakeBluez::LeDevice& device, const MonoBitmap& label)
{
    return world.fake().sync([&] {
        const auto labels = device.printer->labels();
        return std::size_t(std::count_if(labels.begin(), labels.end(),
            [&](const auto& printed) { return printed.bitmap == label && device.printer->problems().empty(); }));
    });
}

std::size_t phomemoLabels(BluezWorld& world, const FakeBluez::PairedDevice& device, const MonoBitmap& label)
{
    return world.fake().sync([&] {
        const auto labels = device.printer->labels();
        return std::size_t(std::count_if(labels.begin(), labels.end(), [&](const auto& printed) {
            return printed.bitmap(label.width) == label && device.printer->problems().empty();
        }));
    });
}

// One job from connection to disconnection, as the pipeline runs it.
void printLe(const FakeBluez::LeDevice& device, const MonoBitmap& label)
{
    BLEPrinter transport({ "ITPP130B" });
    transport.connect(idOf(device.address));
    transport.send(sampleTsplJob(label), 180, 0);
    transport.disconnect();
}

void printPhomemo(const MonoBitmap& label)
{
    ClassicPrinter transport(PrinterProfile::phomemo241, {});
    transport.connect(std::nullopt);
    transport.send(phomemoTestJob(label, transport.segmented()));
    transport.disconnect();
}

TEST(BluezJobsTest, AJobAfterBluetoothRestartedPrints)
{
    const FakeBluez::Setup setup = printers();
    BluezWorld world(setup);
    const MonoBitmap munbynLabel = sampleLabel(800, 600);
    const MonoBitmap phomemoLabel = sampleLabel(384, 400);

    printLe(setup.le[0], munbynLabel);
    printPhomemo(phomemoLabel);
    world.fake().restart();
    printLe(setup.le[0], munbynLabel);
    printPhomemo(phomemoLabel);

    EXPECT_TRUE(processUntil([&] { return leLabels(world, setup.le[0], munbynLabel) == 2; }));
    EXPECT_TRUE(processUntil([&] { return phomemoLabels(world, setup.paired[0], phomemoLabel) == 2; }));
    EXPECT_EQ(world.fake().count("RegisterProfile"), 2u);
}

} // namespace
} // namespace dotwren::test
