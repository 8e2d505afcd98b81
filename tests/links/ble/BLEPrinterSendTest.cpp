/*
 * Checks how the BLE printer transport writes a job to a connected device: slice sizes, the pause
 * after each slice, progress reports, cancellation, and the errors raised when the link stalls,
 * drops or refuses a write. The fixture gives each test a fresh transport with one filter name.
 * open adds a simulated device to the radio and connects to it, and the radio records every write
 * so tests can read back sizes and write type. send takes the job bytes, a chunk size, a pacing in
 * milliseconds, an optional progress callback and an optional cancel test, and throws UserError on
 * failure.
 */
#include "links/ble/BLEPrinter.h"
#include "tests/support/SampleJob.h"
#include "tests/support/SimBleTest.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace dotwren::test {
namespace {

using Bytes = BLEPrinter::Bytes;

class BLEPrinterSendTest : public SimBleTest {
protected:
    void SetUp() override
    {
        SimBleTest::SetUp();
        // Each test gets its own transport, built with one filter name.
        transport = std::make_unique<BLEPrinter>(std::vector<std::string> { "ITPP130B" });
    }

    void TearDown() override
    {
        // The transport is released before the base fixture's own teardown runs.
        transport.reset();
        SimBleTest::TearDown();
    }

    // Connects the transport to the device.
    Uuid open(SimBleDevice device)
    {
        const Uuid id = radio->addDevice(std::move(device));
        transport->connect(id);
        return id;
    }

    // A device that takes only writes with response.
    SimBleDevice confirming()
    {
        SimBleDevice device = munbyn();
        // The device's services are replaced by one service that holds only the transport's write
        // characteristic, with the property flags given here.
        device.services = { { BLEPrinter::serviceUUID(), { { BLEPrinter::writeUUID(), 0x08 } } } };
        return device;
    }

    std::vector<std::size_t> sliceSizes(const Uuid& id)
    {
        std::vector<std::size_t> sizes;
        // One entry per recorded write, in the order the writes arrived.
        for (const auto& write : radio->writes(id))
            sizes.push_back(write.bytes.size());
        return sizes;
    }

    UserError failureOfSend(const Bytes& job, const BLEPrinter::CancelTest& isCancelled = {})
    {
        try {
            // Sends with a 180-byte chunk, 8 ms pacing and no progress callback.
            transport->send(job, 180, 8, {}, isCancelled);
        } catch (const UserError& error) {
            return error;
        }
        // When send does not throw, the test fails and an empty error is returned so the caller's
        // checks can still run.
        ADD_FAILURE() << "no error";
        return UserError("", "", Recovery::none);
    }

    std::unique_ptr<BLEPrinter> transport;
};

// The dots of columns [from, to) of every row.
std::vector<std::uint8_t> columns(const MonoBitmap& bitmap, int from, int to)
{
    std::vector<std::uint8_t> dots;
    for (int y = 0; y < bitmap.height; ++y) {
        // Pixels are stored row by row, width bytes per row, so row y starts y * width bytes in;
        // the offset is widened before the multiplication.
        const auto row = bitmap.pixels.begin() + std::ptrdiff_t(y) * bitmap.width;
        dots.insert(dots.end(), row + from, row + to);
    }
    return dots;
}

TEST_F(BLEPrinterSendTest, TheLabelComesOutAsItWasRendered)
{
    const Uuid id = open(munbyn());
    const MonoBitmap fourBySix = sampleLabel(800, 1200);
    const MonoBitmap oddWidth = sampleLabel(813, 40);
    std::vector<double> reports;

    transport->send(sampleTsplJob(fourBySix), 180, 8, [&](double fraction) { reports.push_back(fraction); });
    transport->send(sampleTsplJob(oddWidth, 2), 180, 8);

    EXPECT_EQ(printer->problems(), std::vector<std::string> {});
    const auto labels = printer->labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_TRUE(labels[0].bitmap == fourBySix);
    EXPECT_EQ(labels[0].x, -8);
    EXPECT_EQ(labels[0].settings.at("SIZE"), "100 mm,150 mm");
    EXPECT_EQ(labels[1].copies, 2);
    // 813 columns are padded up to the next multiple of 8: 101 groups of 8 cover 808 columns, so
    // 102 groups give 816.
    ASSERT_EQ(labels[1].bitmap.width, 816);
    EXPECT_TRUE(columns(labels[1].bitmap, 0, 813) == oddWidth.pixels);
    EXPECT_EQ(columns(labels[1].bitmap, 813, 816), std::vector<std::uint8_t>(3 * 40, 0xFF));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), 1.0);
    // Progress fractions never decrease, and the last one is exactly 1.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    const auto sizes = sliceSizes(id);
    // All writes but two are full 180-byte slices, which fits one shorter final slice for each of
    // the two jobs.
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), 180u), std::ptrdiff_t(sizes.size()) - 2);
}

TEST_F(BLEPrinterSendTest, SlicesFollowTheLinksLimitCappedByTheChunk)
{
    struct Row {
        int maxWithout;
        int maxWith;
        bool withResponse;
        int chunk;
        std::size_t jobSize;
        std::vector<std::size_t> slices;
    };
    // Each slice is max(20, min(chunk, the link's limit for the write type used)). For example, a
    // limit of 15 with a chunk of 180 gives 15, raised to 20. Chunks of 10 or 0 give 20. With
    // response, the 64 limit applies instead of 244, so 100 bytes go as 64 and 36.
    const Row rows[] = {
        { 244, 512, false, 180, 400, { 180, 180, 40 } },
        { 100, 512, false, 180, 250, { 100, 100, 50 } },
        { 244, 512, false, 10, 50, { 20, 20, 10 } },
        { 15, 512, false, 180, 45, { 20, 20, 5 } },
        { 21, 512, false, 180, 42, { 21, 21 } },
        { 244, 512, false, 0, 40, { 20, 20 } },
        { 244, 64, true, 180, 100, { 64, 36 } },
        { 244, 512, true, 10, 30, { 20, 10 } },
    };
    for (const Row& row : rows) {
        SimBleDevice device = row.withResponse ? confirming() : munbyn();
        device.maxWriteWithoutResponse = row.maxWithout;
        device.maxWriteWithResponse = row.maxWith;
        // With no simulated printer attached, the filler bytes need not form a valid job.
        device.printer.reset();
        device.known = true;
        device.advertising = false;
        const Uuid id = radio->addDevice(device);
        BLEPrinter link({ "ITPP130B" });
        link.connect(id);

        // A pacing of 0 means no pause between slices.
        link.send(Bytes(row.jobSize, 0x55), row.chunk, 0);

        EXPECT_EQ(sliceSizes(id), row.slices) << row.maxWithout << " " << row.chunk;
        // Writes use response only for the confirming device and never for the other.
        for (const auto& write : radio->writes(id))
            EXPECT_EQ(write.withResponse, row.withResponse);
    }
}

TEST_F(BLEPrinterSendTest, PausePerSlice)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The pause scales the pacing by slice length over 180 bytes and truncates to whole
    // microseconds. For example, 8 ms × 120/180 is 5333.3 µs, giving 5333, and 8 ms × 244/180 is
    // 10844.4 µs, giving 10844. Zero, negative and NaN pacing give no pause, and an overflowing
    // result is clamped to the largest 32-bit value.
    const std::tuple<int, double, std::uint32_t> rows[] = {
        { 180, 8, 8000 },
        { 120, 8, 5333 },
        { 20, 8, 888 },
        { 244, 8, 10844 },
        { 180, 0, 0 },
        { 180, 0.5, 500 },
        { 180, -1, 0 },
        { 180, nan, 0 },
        { 180, 1e12, 4294967295u },
    };
    for (const auto& [length, pacingMs, micros] : rows)
        EXPECT_EQ(BLEPrinter::slicePauseMicroseconds(length, pacingMs), micros) << length << " " << pacingMs;
}

TEST_F(BLEPrinterSendTest, CancellationStopsBeforeTheNextSlice)
{
    const Uuid id = open(munbyn());
    const Bytes job(1000, 0x20);

    // A cancel test that is true at once stops the send before any write.
    EXPECT_EQ(failureOfSend(job, [] { return true; }).title, UserError::cancelled.title);
    EXPECT_TRUE(radio->writes(id).empty());

    int asked = 0;
    // The cancel test is asked before each slice: it is false twice, so two slices go out, and
    // true on the third ask.
    EXPECT_EQ(failureOfSend(job, [&] { return ++asked == 3; }).title, UserError::cancelled.title);
    EXPECT_EQ(sliceSizes(id), (std::vector<std::size_t> { 180, 180 }));
}

TEST_F(BLEPrinterSendTest, LinkFailures)
{
    struct Row {
        const char* what;
        SimBleDevice device;
        UserError expected;
        std::size_t slicesWritten;
    };
    const auto with = [this](auto change) {
        SimBleDevice device = munbyn();
        change(device);
        return device;
    };
    const auto confirmingWith = [this](auto change) {
        SimBleDevice device = confirming();
        change(device);
        return device;
    };
    // The job is 2000 bytes in 180-byte slices. Without response, the link fills after 360 bytes,
    // two slices, and waiting for room ends in a stall; with response the third write goes out but
    // is never confirmed. A link dropped after 500 bytes has taken three slices (540 bytes). A
    // write error on the second write keeps its text as details.
    const Row rows[] = {
        { "no room", with([](auto& d) { d.stallAfterBytes = 360; }), UserError::stalled, 2 },
        { "no confirmation", confirmingWith([](auto& d) { d.stallAfterBytes = 360; }), UserError::stalled, 3 },
        { "link lost", with([](auto& d) { d.dropAfterBytes = 500; }), UserError::interrupted, 3 },
        { "link lost awaiting confirmation", confirmingWith([](auto& d) { d.dropAfterBytes = 500; }),
            UserError::interrupted, 3 },
        { "write error", confirmingWith([](auto& d) { d.writeErrorOnWrite = 2; }),
            UserError::interrupted.withDetails("Writing is not permitted."), 2 },
    };
    for (const Row& row : rows) {
        const Uuid id = radio->addDevice(row.device);
        BLEPrinter link({ "ITPP130B" });
        link.connect(id);

        try {
            link.send(Bytes(2000, 0x33), 180, 8);
            ADD_FAILURE() << row.what;
        } catch (const UserError& error) {
            EXPECT_EQ(error.title, row.expected.title) << row.what;
            EXPECT_EQ(error.message, row.expected.message) << row.what;
            EXPECT_EQ(error.details, row.expected.details) << row.what;
        }
        EXPECT_EQ(radio->writes(id).size(), row.slicesWritten) << row.what;
        // The link stays as it was: the caller closes it.
        link.disconnect();
        // The failed send left the link open, so the one disconnect cancels it exactly once.
        EXPECT_EQ(radio->cancels(id), 1) << row.what;
        radio->changeDevice(id, [](SimBleDevice& device) { device.advertising = false; });
    }
}

TEST_F(BLEPrinterSendTest, WaitsForRoomOnTheLink)
{
    SimBleDevice device = munbyn();
    device.stallAfterBytes = 360;
    const Uuid id = open(device);
    // Room comes back well within the 8 seconds a write may wait for it.
    setTimeScale(0.1);
    // Room returns after one scaled second, and the blocked send then carries on.
    std::thread later([&] {
        std::this_thread::sleep_for(scaled(1));
        radio->changeDevice(id, [](SimBleDevice& device) { device.stallAfterBytes.reset(); });
    });

    transport->send(Bytes(1000, 0x20), 180, 8);
    later.join();

    // 1000 bytes in 180-byte slices are five full slices plus 100 bytes, six writes in all, none
    // lost to the stall.
    EXPECT_EQ(radio->writes(id).size(), 6u);
}

TEST_F(BLEPrinterSendTest, NeedsAnOpenLink)
{
    // Sending before any connect fails with no response, as does sending after a disconnect, and
    // neither attempt writes anything.
    EXPECT_EQ(failureOfSend(Bytes(10, 0)).title, UserError::noResponse.title);
    const Uuid id = open(munbyn());
    transport->disconnect();
    EXPECT_EQ(failureOfSend(Bytes(10, 0)).title, UserError::noResponse.title);
    EXPECT_TRUE(radio->writes(id).empty());
}

TEST_F(BLEPrinterSendTest, ShortJobsReportOnlyTheEnd)
{
    const Uuid id = open(munbyn());
    // Without pauses and with the time between reports stretched to minutes, a job finishes within
    // it however busy the machine is.
    setTimeScale(1000);
    // Each size, including an empty job, gets exactly one report, of 1.0.
    for (const std::size_t size : { 0, 1000, 36000 }) {
        std::vector<double> reports;
        transport->send(Bytes(size, 0x20), 180, 0, [&](double fraction) { reports.push_back(fraction); });
        EXPECT_EQ(reports, std::vector<double> { 1.0 }) << size;
    }
    // The writes total 0 + 6 + 200: 1000 bytes take six slices and 36000 bytes exactly 200.
    EXPECT_EQ(radio->writes(id).size(), 6u + 200u);
}

TEST_F(BLEPrinterSendTest, ReportsProgressAtMostEveryFourTenthsOfASecond)
{
    open(munbyn());
    const Bytes job(36000, 0x20);
    std::vector<double> reports;

    const auto start = std::chrono::steady_clock::now();
    transport->send(job, 180, 80, [&](double fraction) { reports.push_back(fraction); });
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // 200 slices with 80 ms after each: 16 s, so dozens of reports at most and some on the way.
    const auto most = static_cast<std::size_t>(elapsed / scaled(0.4)) + 1;
    EXPECT_GE(reports.size(), 3u);
    EXPECT_LE(reports.size(), most);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), 1.0);
    // Every report but the last falls on a slice boundary: the fraction times 36000, divided by
    // 180, is a whole slice count.
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
        const double slices = reports[i] * double(job.size()) / 180;
        EXPECT_NEAR(slices, std::round(slices), 1e-9) << "a report at the end of a slice";
    }
}

TEST_F(BLEPrinterSendTest, DisconnectClosesAnOpenLinkOnly)
{
    // Disconnecting before any connect is allowed and does nothing.
    transport->disconnect();
    const Uuid id = open(munbyn());
    EXPECT_TRUE(radio->isConnected(id));

    transport->disconnect();
    transport->disconnect();

    EXPECT_FALSE(radio->isConnected(id));
    // Two disconnects cancel the link only once, because only an open link is closed.
    EXPECT_EQ(radio->cancels(id), 1);
    // A closed transport opens again.
    transport->connect(id);
    EXPECT_TRUE(radio->isConnected(id));
}

} // namespace
} // namespace dotwren::test
