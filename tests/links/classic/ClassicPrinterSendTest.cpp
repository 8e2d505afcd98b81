/*
 * Drives a ClassicPrinter's send and disconnect against a simulated Classic host and printer, and
 * checks what reaches the printer and the log. Each test calls the fixture's connect, which
 * installs a fresh host, pairs one device whose printer behaviour a test may adjust, and runs the
 * handshake. The handshake's writes are counted so that jobWrites returns only what a later send
 * wrote. Framed printers are checked by frames and packets, and unframed ones by the size of each
 * channel write. Failures are checked for the UserError thrown and for how many times the link was
 * closed.
 */
#include "links/base/TimeScale.h"
#include "links/classic/ClassicPrinter.h"

#include "tests/support/PhomemoTestJob.h"
#include "tests/support/SimClassicHost.h"
#include "tests/support/ThrownUserError.h"

#include <gtest/gtest.h>

#include <random>

namespace dotwren {
namespace {

using test::phomemoTestJob;
using test::sameError;
using test::SimClassicDevice;
using test::SimClassicHost;
using test::SimulatedPhomemo;
using test::thrownUserError;

// A label with text-like runs and noise, 101 dots wide so that rows end in spare bits.
MonoBitmap sampleLabel()
{
    // Rows of 101 one-byte pixels, 0x00 for black and 0xFF for white, so a packed row has bits to
    // spare in its last byte.
    MonoBitmap label { 101, 400, {} };
    // A fixed seed keeps the noise the same on every run, so a failing bitmap comparison can be
    // reproduced.
    std::mt19937 random(404);
    for (int y = 0; y < label.height; ++y)
        for (int x = 0; x < label.width; ++x) {
            // The first term draws diagonal bands from 16-row by 12-column blocks; below row 300
            // about half of the remaining dots are also set at random.
            const bool black = (y / 16 + x / 12) % 3 == 0 || (y > 300 && random() % 2 == 0);
            label.pixels.push_back(black ? 0x00 : 0xFF);
        }
    return label;
}

class ClassicPrinterSendTest : public testing::Test {
protected:
    // Shortens the link's waits so that timeouts and listening periods do not slow the suite.
    void SetUp() override { setTimeScale(0.05); }

    // Pairs one PM-241 whose printer behaves as adjusted with a fresh host, and connects to it.
    void connect(const std::function<void(SimulatedPhomemo::Behaviour&)>& adjust = {}, std::uint16_t mtu = 1011)
    {
        // A new host on each call lets a loop connect once per row without state from the row
        // before.
        host = SimClassicHost::installed();
        // An empty name list leaves the choice of device to the profile's own name rule; only the
        // one device paired below can match.
        printer = std::make_unique<ClassicPrinter>(PrinterProfile::phomemo241, std::vector<std::string> {});
        SimClassicDevice::Setup setup;
        setup.name = "PM-241-BT";
        setup.address = "00-1a-7d-da-71-13";
        setup.mtu = mtu;
        // Behaviour has to be set before pairing, because the simulated device is built from the
        // setup at that point.
        if (adjust)
            adjust(setup.printer->behaviour);
        paired = host->pair(setup);
        // No saved id is passed, so connect must pick the device by name; it throws if the
        // handshake fails.
        printer->connect(std::nullopt);
        // Everything written up to here belongs to the handshake and is skipped by jobWrites.
        handshakeWrites = paired->channel()->writes().size();
    }

    SimulatedPhomemo& simulated() { return paired->printer(); }
    // The sizes of the channel writes made after the handshake. The value is only valid after
    // connect has set handshakeWrites.
    std::vector<std::size_t> jobWrites() const
    {
        const auto& all = paired->channel()->writes();
        return { all.begin() + static_cast<std::ptrdiff_t>(handshakeWrites), all.end() };
    }

    std::shared_ptr<SimClassicHost> host;
    std::unique_ptr<ClassicPrinter> printer;
    std::shared_ptr<SimClassicDevice> paired;
    std::size_t handshakeWrites = 0;
    const MonoBitmap label = sampleLabel();
};

TEST_F(ClassicPrinterSendTest, AFramedPrinterPrintsTheBitmapSentInEitherRasterMode)
{
    connect();
    for (bool segmented : { false, true }) {
        SCOPED_TRACE(segmented ? "mode 4" : "mode 3");
        const std::vector<std::uint8_t> job = phomemoTestJob(label, segmented);
        const int framesBefore = simulated().frames();
        std::vector<double> progress;
        // Both modes go over the same connection, so the frame count below is taken as a
        // difference from framesBefore.
        printer->send(job, [&](double fraction) { progress.push_back(fraction); });
        ASSERT_TRUE(simulated().problems().empty()) << simulated().problems().front();
        ASSERT_FALSE(simulated().labels().empty());
        const test::PrintedLabel& printed = simulated().labels().back();
        EXPECT_EQ(printed.mode, segmented ? 4 : 3);
        EXPECT_EQ(printed.copies, 1);
        // The simulator unpacks the rows at the label's width, so the spare bits at the end of
        // each 101-dot row must not change the image.
        EXPECT_EQ(printed.bitmap(label.width), label);
        // Framed jobs travel in 256-byte packets, so a 1000-byte job gives (1000 + 255) / 256 = 4
        // frames.
        const std::size_t packets = (job.size() + 255) / 256;
        EXPECT_EQ(simulated().frames() - framesBefore, static_cast<int>(packets));
        EXPECT_EQ(simulated().badFrames(), 0);
        // One progress report is expected per packet. The first is 256 / size and the last is
        // exactly 1.0, so the fraction is bytes sent over total bytes.
        ASSERT_EQ(progress.size(), packets);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        EXPECT_DOUBLE_EQ(progress.front(), 256.0 / job.size());
        EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    }
    EXPECT_EQ(simulated().labels().size(), 2u);
    printer->disconnect();
}

TEST_F(ClassicPrinterSendTest, AnUnframedPrinterGetsOneStreamInMtuSizedWrites)
{
    // Without framing, writes follow the MTU, which is set to 200 here.
    connect([](auto& b) { b.framed = false; }, 200);
    const std::vector<std::uint8_t> job = phomemoTestJob(label, true);
    std::vector<double> progress;
    printer->send(job, [&](double fraction) { progress.push_back(fraction); });
    ASSERT_EQ(simulated().labels().size(), 1u);
    EXPECT_EQ(simulated().labels()[0].bitmap(label.width), label);
    const std::vector<std::size_t> writes = jobWrites();
    // For a 450-byte job this would give 3 writes of 200, 200 and 50 bytes: full writes, then one
    // remainder.
    ASSERT_EQ(writes.size(), (job.size() + 199) / 200);
    EXPECT_TRUE(std::all_of(writes.begin(), writes.end() - 1, [](std::size_t size) { return size == 200; }));
    EXPECT_EQ(writes.back(), job.size() - 200 * (writes.size() - 1));
    EXPECT_EQ(progress.size(), writes.size());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    printer->disconnect();
}

TEST_F(ClassicPrinterSendTest, WritesNeverExceed1024BytesWhateverTheMtu)
{
    // The MTU is far above the cap, so only the 1024-byte limit decides the write size: 3000 bytes
    // become 1024 + 1024 + 952.
    connect([](auto& b) { b.framed = false; }, 4000);
    printer->send(std::vector<std::uint8_t>(3000, 0x20));
    EXPECT_EQ(jobWrites(), (std::vector<std::size_t> { 1024, 1024, 952 }));
    printer->disconnect();
}

TEST_F(ClassicPrinterSendTest, ThreeRejectionsThenAcceptancePrintsNormally)
{
    connect([](auto& b) { b.rejections = 3; });
    const std::vector<std::uint8_t> job = phomemoTestJob(label, false);
    const int framesBefore = simulated().frames();
    printer->send(job);
    ASSERT_EQ(simulated().labels().size(), 1u);
    EXPECT_EQ(simulated().labels()[0].bitmap(label.width), label);
    // Each rejection costs one extra frame, so three rejections add three frames to the normal
    // packet count and the job still prints.
    EXPECT_EQ(simulated().frames() - framesBefore, static_cast<int>((job.size() + 255) / 256 + 3));
    printer->disconnect();
}

TEST_F(ClassicPrinterSendTest, JobFailures)
{
    struct Row {
        const char* what;
        std::function<void(SimulatedPhomemo::Behaviour&)> adjust;
        UserError error;
    };
    // Each row reconnects through connect, which installs a new host, so rows do not share a link
    // or a close count.
    const Row rows[] = {
        { "four rejections", [](auto& b) { b.rejections = 4; }, UserError::phomemoRejected },
        { "no acknowledgement", [](auto& b) { b.confirmsJob = false; }, UserError::phomemoUnconfirmed },
        { "framed printer hangs up mid-job", [](auto& b) { b.hangUpAfter = 600; }, UserError::interrupted },
        { "unframed printer hangs up mid-job",
            [](auto& b) {
                b.framed = false;
                b.hangUpAfter = 600;
            },
            UserError::interrupted },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        connect(row.adjust);
        // Segmented mode is used for every row; the error is captured instead of ending the test.
        const auto error = thrownUserError([&] { printer->send(phomemoTestJob(label, true)); });
        EXPECT_TRUE(sameError(error, row.error)) << (error ? error->description() : "no error");
        EXPECT_TRUE(paired->printer().labels().empty());
        // send leaves the channel alone after a failure. Only the disconnect below closes it, and
        // exactly once.
        EXPECT_EQ(paired->connectionsClosed(), 0) << "a failed send leaves the link to disconnect";
        printer->disconnect();
        EXPECT_EQ(paired->connectionsClosed(), 1);
        EXPECT_FALSE(paired->channelOpen());
    }
}

// Between labels the channel is no longer open, yet the link dropped: the printer did not fall silent.
TEST_F(ClassicPrinterSendTest, ALinkThatDroppedBetweenLabelsFailsTheNextAsInterrupted)
{
    for (bool framed : { true, false }) {
        SCOPED_TRACE(framed ? "framed" : "unframed");
        connect([framed](auto& b) { b.framed = framed; });
        const std::vector<std::uint8_t> job = phomemoTestJob(label, true);
        printer->send(job);
        BluetoothRunLoop::shared().sync([&] { paired->channel()->hangUp(); });
        const auto error = thrownUserError([&] { printer->send(job); });
        EXPECT_TRUE(sameError(error, UserError::interrupted)) << (error ? error->description() : "no error");
        EXPECT_EQ(simulated().labels().size(), 1u);
        printer->disconnect();
        // A link dropped by the printer still counts one close once disconnect runs.
        EXPECT_EQ(paired->connectionsClosed(), 1);
    }
}

TEST_F(ClassicPrinterSendTest, CancellingStopsTheJob)
{
    for (bool framed : { true, false }) {
        SCOPED_TRACE(framed ? "framed" : "unframed");
        // An unframed link with MTU 256 writes in pieces the size of a framed packet, so both
        // loops expect the same two writes.
        connect([framed](auto& b) { b.framed = framed; }, framed ? 1011 : 256);
        int reports = 0;
        const auto error = thrownUserError([&] {
            // The cancel test returns true once two progress reports have arrived. It is checked
            // before the next write, so exactly two writes go out and no label prints.
            printer->send(
                phomemoTestJob(label, true), [&](double) { ++reports; }, [&] { return reports >= 2; });
        });
        EXPECT_TRUE(sameError(error, UserError::cancelled));
        EXPECT_EQ(jobWrites().size(), 2u);
        EXPECT_TRUE(paired->printer().labels().empty());
        printer->disconnect();
    }
}

TEST_F(ClassicPrinterSendTest, AFailedWriteInterruptsWithItsStatus)
{
    connect();
    // A negative status from the simulated channel write is reported in the error's details as
    // "RFCOMM write" followed by the status.
    paired->setup.writeStatus = -3;
    EXPECT_TRUE(sameError(thrownUserError([&] { printer->send(phomemoTestJob(label, true)); }),
        UserError::interrupted.withDetails("RFCOMM write -3")));
    printer->disconnect();
}

TEST_F(ClassicPrinterSendTest, SendingNeedsAnOpenLink)
{
    const std::vector<std::uint8_t> job = phomemoTestJob(label, true);
    // Never connected: send fails as noResponse and nothing is written.
    ClassicPrinter unconnected(PrinterProfile::phomemo241, {});
    EXPECT_TRUE(sameError(thrownUserError([&] { unconnected.send(job); }), UserError::noResponse));
    connect();
    printer->disconnect();
    // After disconnect the same object fails the same way, and the printer never gets a label.
    EXPECT_TRUE(sameError(thrownUserError([&] { printer->send(job); }), UserError::noResponse));
    EXPECT_TRUE(simulated().labels().empty());
}

TEST_F(ClassicPrinterSendTest, AnEmptyJobSendsNothing)
{
    for (bool framed : { true, false }) {
        connect([framed](auto& b) { b.framed = framed; });
        int reports = 0;
        // An empty job returns at once, with no progress reports and no writes, framed or
        // unframed.
        printer->send({}, [&](double) { ++reports; });
        EXPECT_EQ(reports, 0);
        EXPECT_TRUE(jobWrites().empty());
        printer->disconnect();
    }
}

// An unframed printer gets a second to speak before the channel closes; a framed one has confirmed
// every packet already, so its link closes at once and later chatter is not heard.
TEST_F(ClassicPrinterSendTest, DisconnectListensToAnUnframedPrinterOnly)
{
    // A longer time scale gives the one-second listening period after printing enough room to hear
    // the reply.
    setTimeScale(0.2);
    for (bool framed : { true, false }) {
        SCOPED_TRACE(framed ? "framed" : "unframed");
        connect([framed](auto& b) {
            b.framed = framed;
            b.afterPrint = "PRINTED\r\n";
        });
        printer->send(phomemoTestJob(label, true));
        testing::internal::CaptureStderr();
        printer->disconnect();
        const std::string log = testing::internal::GetCapturedStderr();
        // The "said while printing" line is logged in both modes. Only the unframed listen records
        // the printer's later text, with its lines joined by " / ".
        EXPECT_NE(log.find("] Phomemo said while printing: "), std::string::npos) << log;
        EXPECT_EQ(log.find("PRINTED / ") != std::string::npos, !framed) << log;
    }
}

TEST_F(ClassicPrinterSendTest, TheLogKeepsTheFirst4096BytesHeard)
{
    connect([](auto& b) {
        b.framed = false;
        // 5000 bytes of filler and an END marker, more than the 4096-byte log limit can hold.
        b.afterPrint = std::string(5000, 'x') + "END";
    });
    printer->send(phomemoTestJob(label, true));
    testing::internal::CaptureStderr();
    printer->disconnect();
    const std::string log = testing::internal::GetCapturedStderr();
    // The handshake replies are counted against the same 4096 bytes, so fewer filler bytes fit
    // after them.
    const std::string handshake = "SSSGETSN:P241A0001\r\nSSSGETBMAPMODE:3\r\nSSSGETVERSION:V2.1\r\nSSSGETCAP:CLOSE\r\n";
    // Exactly 4096 minus the handshake length of filler bytes is logged, followed by the line end;
    // one byte more is not logged, and neither is END.
    EXPECT_NE(log.find(std::string(4096 - handshake.size(), 'x') + "\n"), std::string::npos) << log.size();
    EXPECT_EQ(log.find(std::string(4097 - handshake.size(), 'x')), std::string::npos);
    EXPECT_EQ(log.find("END"), std::string::npos);
}

TEST_F(ClassicPrinterSendTest, DisconnectWithoutALinkClosesNothing)
{
    ClassicPrinter unconnected(PrinterProfile::phomemo241, {});
    testing::internal::CaptureStderr();
    unconnected.disconnect();
    // With no link there is nothing to close or log, so stderr stays empty.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    connect();
    printer->disconnect();
    // A second disconnect finds no link and closes nothing more.
    printer->disconnect();
    EXPECT_EQ(paired->connectionsClosed(), 1);
}

// Releasing a printer closes nothing, and what its printer still sends reaches nobody.
TEST_F(ClassicPrinterSendTest, ALateReplyAfterThePrinterIsGoneReachesNobody)
{
    connect([](auto& b) { b.afterPrint = "PRINTED\r\n"; });
    printer->send(phomemoTestJob(label, true));
    // Destroying the printer does not close the channel, unlike disconnect.
    printer.reset();
    // Running the loop for one scaled second lets the printer's late reply arrive with no printer
    // object left to receive it.
    BluetoothRunLoop::shared().sync([] { BluetoothRunLoop::runFor(scaled(1)); });
    EXPECT_TRUE(paired->channelOpen());
    EXPECT_EQ(paired->connectionsClosed(), 0);
}

} // namespace
} // namespace dotwren
