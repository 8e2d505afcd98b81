/*
 * Drives the job pipeline end to end against the simulated printers of the SimPrintersTest
 * fixture. runJob renders, encodes, connects and sends each label of each copy, publishing its
 * activity to StatusCenter and reporting progress as a fraction. Expected bitmaps and bytes are
 * recomputed in the test with renderDocument and tsplJobs for the same Options, so a test changes
 * the output only through opts. Failures are checked in three places: the thrown UserError, the
 * failed job kept for retry, and StatusCenter's last error, which a success clears and a cancel
 * leaves as it was. A dry run writes the encoded jobs to a file instead of connecting.
 */
#include "jobs/pipeline/JobPipeline.h"
#include "core/base/FileBytes.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Renderer.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/JobControl.h"
#include "jobs/status/StatusCenter.h"

#include "tests/support/LabelPdf.h"
#include "tests/support/LiveHeap.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/SampleJob.h"
#include "tests/support/SimPrintersTest.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/ThrownUserError.h"

#include <QFile>

#include <atomic>
#include <filesystem>
#include <mutex>

namespace dotwren::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reduces an activity to a short string, so that a run of updates compares as a list; printing
// shows index/total.
std::string activityText(const Activity& activity)
{
    switch (activity.kind()) {
    case Activity::Kind::preparing:
        return "preparing " + activity.title();
    case Activity::Kind::printing:
        return "printing " + std::to_string(activity.index()) + "/" + std::to_string(activity.total());
    case Activity::Kind::idle:
        return "idle";
    case Activity::Kind::connecting:
        return "connecting";
    case Activity::Kind::checking:
        return "checking";
    }
    return "";
}

// Reads a whole file, giving empty bytes when it cannot be opened, so a missing output file simply
// compares unequal.
Bytes fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return { data.begin(), data.end() };
}

// Concatenates the jobs end to end, the form in which they appear in a dry-run file.
Bytes joined(const std::vector<Bytes>& jobs)
{
    Bytes all;
    for (const Bytes& job : jobs)
        all.insert(all.end(), job.begin(), job.end());
    return all;
}

std::string asText(const Bytes& bytes) { return { bytes.begin(), bytes.end() }; }

// One page drawing a grey image of 20000 x 20000 pixels, of which only a few are written.
Bytes pdfWithHugeImage()
{
    FixturePage page;
    // Placement box and pixel size of the image: 20000 x 20000 is 400 megapixels, beyond the 64
    // megapixels the unprintable message below names.
    page.image = FixtureImage { { 0, 0, 288, 432 }, 20000, 20000, 4096, {} };
    return makePDF({ page });
}

class JobPipelineTest : public SimPrintersTest {
protected:
    void SetUp() override
    {
        SimPrintersTest::SetUp();
        // Every test starts from a 100 x 150 label unless it changes or resets it.
        opts.label = LabelSize { 100, 150 };
    }

    // A job the renderer cannot read, left behind as the last failure.
    void failOnce()
    {
        const std::string text = "not a document";
        // Text that is neither a PDF nor an image makes runJob throw before it connects, and
        // leaves the job stored as the last failure.
        EXPECT_TRUE(thrownUserError([&] { runJob(Bytes(text.begin(), text.end()), opts, "broken"); }));
        ASSERT_TRUE(hasFailedJob());
    }

    Options opts;
};

TEST_F(JobPipelineTest, ThreeLabelsTwiceArriveInOrderWithTheStatusFollowing)
{
    setTimeScale(0.1);
    const Uuid id = radio->addDevice(munbyn("ITPP130B-5C2E"));
    opts.copies = 2;
    const Bytes pdf = labelPdf(3);
    // Each update is recorded as it is made, on the job's thread; the record outlives the test, as the
    // hub's watchers do.
    struct Record {
        std::mutex lock;
        std::vector<std::string> steps;
    };
    const auto record = std::make_shared<Record>();
    StatusCenter::shared().watch([record](const StatusCenter::Snapshot& snapshot) {
        const std::lock_guard guard(record->lock);
        const std::string now = activityText(snapshot.activity);
        // Only changes are kept, so repeated updates with the same activity collapse into one
        // step.
        if (record->steps.empty() || record->steps.back() != now)
            record->steps.push_back(now);
    });
    // Copies the steps under the lock, because the job's thread may still be appending.
    const auto seen = [record] {
        const std::lock_guard guard(record->lock);
        return record->steps;
    };
    std::vector<std::string> atProgress;
    std::vector<double> progress;
    // Atomic because the job's thread writes it while this thread polls it; -1 means runJob has
    // not returned.
    std::atomic<int> pages = -1;
    testing::internal::CaptureStderr();
    // The job runs on the queue's thread, so this thread is free to run the event loop while it
    // waits.
    jobQueue().async([&] {
        pages = runJob(pdf, opts, "Three labels", [&](double fraction) {
            progress.push_back(fraction);
            atProgress.push_back(activityText(StatusCenter::shared().snapshot().activity));
        });
    });
    ASSERT_TRUE(processUntil(
        [&] { return pages >= 0 && !seen().empty() && seen().back() == "idle"; }, std::chrono::seconds(60)));
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(pages, 3);
    // Two copies of three pages give six labels, numbered across copies from printing 1/6 to
    // printing 6/6.
    EXPECT_EQ(seen(),
        (std::vector<std::string> { "preparing Three labels", "connecting", "printing 1/6", "printing 2/6",
            "printing 3/6", "printing 4/6", "printing 5/6", "printing 6/6", "idle" }));
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_EQ(atProgress.back(), "printing 6/6");

    const std::vector<MonoBitmap> rendered = renderDocument(pdf, opts);
    ASSERT_EQ(rendered.size(), 3u);
    EXPECT_NE(rendered[0], rendered[1]);
    const auto labels = printer->labels();
    EXPECT_TRUE(printer->problems().empty());
    ASSERT_EQ(labels.size(), 6u);
    for (std::size_t n = 0; n < labels.size(); ++n) {
        // Label n holds page n % 3: each copy sends every page in order, so labels 4 to 6 repeat
        // pages 1 to 3, each sent once with copies 1.
        EXPECT_TRUE(labels[n].bitmap == rendered[n % 3]) << "label " << n + 1;
        EXPECT_EQ(labels[n].copies, 1);
    }

    const StatusCenter::Snapshot status = StatusCenter::shared().snapshot();
    ASSERT_TRUE(status.lastJob);
    EXPECT_EQ(status.lastJob->title, "Three labels");
    EXPECT_EQ(status.lastJob->pages, 3);
    EXPECT_FALSE(status.lastError);
    // After a success the device it printed on is saved, and the connection is closed.
    EXPECT_EQ(Settings::savedPrinterID(PrinterProfile::munbyn), id);
    EXPECT_FALSE(radio->isConnected(id));
    EXPECT_TRUE(contains(log, "] Connected to ITPP130B-5C2E\n"));
    // The log reports bytes per page; the test expects the first job's byte count on both the
    // first and the last page.
    const std::string firstJob = std::to_string(tsplJobs(rendered, opts).front().size());
    EXPECT_TRUE(contains(log, "] Page 1/6: " + firstJob + " bytes in ")) << log;
    EXPECT_TRUE(contains(log, "] Page 6/6: " + firstJob + " bytes in ")) << log;
}

TEST_F(JobPipelineTest, APhomemoJobArrivesWholeInTheRasterModeThePrinterAskedFor)
{
    struct Row {
        std::string rasterMode;
        int mode;
    };
    // Runs the job once for each raster mode the simulated printer can answer with, and expects
    // the labels in that mode.
    for (const Row& row : { Row { "3", 3 }, Row { "4", 4 } }) {
        SCOPED_TRACE("the printer answers raster mode " + row.rasterMode);
        // The address ends in the mode digit, so each row pairs a device of its own.
        const auto device = pairPhomemo(
            "PM-241-BT", "00-1a-7d-da-71-0" + row.rasterMode, [&](auto& b) { b.rasterMode = row.rasterMode; });
        opts.profile = PrinterProfile::phomemo241;
        opts.names = { "PM-241-BT" };
        Settings::rememberPrinter(*PrinterProfile::classicID(device->setup.address), "PM-241-BT", opts.profile);
        const Bytes pdf = labelPdf(2);
        EXPECT_EQ(runJob(pdf, opts, "Phomemo"), 2);

        const std::vector<MonoBitmap> rendered = renderDocument(pdf, opts);
        const SimulatedPhomemo& simulated = device->printer();
        EXPECT_TRUE(simulated.problems().empty());
        ASSERT_EQ(simulated.labels().size(), 2u);
        for (std::size_t n = 0; n < 2; ++n) {
            EXPECT_EQ(simulated.labels()[n].mode, row.mode);
            // The received raster, read back at the rendered width, must equal the rendering
            // exactly.
            EXPECT_TRUE(simulated.labels()[n].bitmap(rendered[n].width) == rendered[n]) << "label " << n + 1;
        }
        EXPECT_FALSE(device->channelOpen());
    }
}

TEST_F(JobPipelineTest, PrinterNamesWithLowEnergySuffixGetShorterWrites)
{
    struct Row {
        std::string name;
        int chunk;
        std::size_t largest;
    };
    // A name with _LE, in either case, caps each write at 120 bytes even with chunk 180; a smaller
    // chunk of 100 still wins. Other names write whole chunks.
    const Row rows[] = {
        { "ITPP130B_LE-1", 180, 120 },
        { "ITPP130B_le-2", 180, 120 },
        { "ITPP130B_LE-3", 100, 100 },
        { "ITPP130B-5C2E", 180, 180 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name + " with chunk " + std::to_string(row.chunk));
        const Uuid id = radio->addDevice(munbyn(row.name));
        opts.names = { row.name };
        opts.chunk = row.chunk;
        // deliver sends ready-made jobs without rendering; only the largest single write is
        // compared.
        deliver({ sampleTsplJob(sampleLabel(96, 100)) }, opts);
        std::size_t largest = 0;
        for (const SimWrite& write : radio->writes(id))
            largest = std::max(largest, write.bytes.size());
        EXPECT_EQ(largest, row.largest);
    }
}

TEST_F(JobPipelineTest, DeliverSendsTheJobsAsTheyAreAndLeavesTheStatusAtTheLastLabel)
{
    const Uuid id = radio->addDevice(munbyn());
    const MonoBitmap label = sampleLabel(96, 30);
    std::vector<double> progress;
    // Two jobs, the second with copies 3: the printer records two labels, the second carrying
    // copies 3, because deliver sends the jobs as they are.
    deliver({ sampleTsplJob(label), sampleTsplJob(label, 3) }, opts, [&](double f) { progress.push_back(f); });
    const auto labels = printer->labels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[1].copies, 3);
    EXPECT_FALSE(radio->isConnected(id));
    // Unlike runJob, deliver leaves the activity at printing 2 of 2 and records no last job.
    EXPECT_EQ(StatusCenter::shared().snapshot().activity, Activity::printing(2, 2, 1));
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_FALSE(StatusCenter::shared().snapshot().lastJob);
}

TEST_F(JobPipelineTest, ACancelDuringLabelTwoOfFourStopsBeforeLabelThree)
{
    const Uuid id = radio->addDevice(munbyn());
    // An earlier failure is stored first, so the test can check that a cancel keeps it and its
    // date unchanged.
    failOnce();
    const std::optional<FailedJob> stored = lastFailedJob();
    const std::optional<StatusCenter::LastError> lastError = StatusCenter::shared().snapshot().lastError;
    ASSERT_TRUE(lastError);

    const MonoBitmap label = sampleLabel(96, 400);
    const PrintContent four = PrintContent::labels({ label, label, label, label });
    // The size of one label's job, used to bound how much reached the printer.
    const std::size_t jobSize = tsplJob(label, opts, 1).size();
    const auto thrown = thrownUserError([&] {
        // Cancels from the progress callback once progress passes 30 percent, which falls within
        // the second of four labels.
        runJob(four, opts, "Four labels", [](double fraction) {
            if (fraction > 0.3)
                JobControl::cancel();
        });
    });
    EXPECT_TRUE(sameError(thrown, UserError::cancelled));
    EXPECT_LE(printer->labels().size(), 2u);
    // Fewer bytes than two and a half jobs, so at most half of a third label can have gone out.
    EXPECT_LT(printer->bytesReceived(), 2 * jobSize + jobSize / 2);
    EXPECT_FALSE(radio->isConnected(id));

    const StatusCenter::Snapshot status = StatusCenter::shared().snapshot();
    EXPECT_EQ(status.activity, Activity::idle());
    EXPECT_EQ(status.event, "Printing cancelled");
    ASSERT_TRUE(status.lastError);
    // A cancel is not a failure: the last error and the failed job stay those of the earlier
    // broken job.
    EXPECT_EQ(status.lastError->date, lastError->date);
    EXPECT_EQ(status.lastError->error.title, lastError->error.title);
    ASSERT_TRUE(lastFailedJob());
    EXPECT_EQ(lastFailedJob()->title, stored->title);
    EXPECT_EQ(lastFailedJob()->content, stored->content);
}

TEST_F(JobPipelineTest, ADocumentThatCannotBeRenderedIsStoredForRetry)
{
    const Uuid id = radio->addDevice(munbyn());
    // Marks the error as seen and sets an event, so each row can show that a new failure resets
    // both.
    StatusCenter::shared().update([](auto& status) {
        status.errorSeen = true;
        status.event = "Earlier event";
    });
    struct Row {
        std::string what;
        std::string bytes;
        UserError error;
    };
    // PostScript is recognised but needs setup; the two damaged PDFs are read but fail as
    // unprintable, each with its own message.
    const Row rows[] = {
        { "not a document", "plain text", UserError::unreadable.withDetails("It isn’t a PDF or an image.") },
        { "PostScript", "%!PS-Adobe-3.0\n", UserError::needsSetup },
        { "a PDF whose page tree loops", asText(makeLoopingPDF()),
            UserError::unprintable("The PDF is damaged: none of its pages can be read. Save or download it again.") },
        { "a PDF with an image of 20000 x 20000 pixels", asText(pdfWithHugeImage()),
            UserError::unprintable("The PDF holds an image too large to print (more than 64 megapixels). "
                                   "Save it with smaller images.") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Bytes bytes(row.bytes.begin(), row.bytes.end());
        opts.copies = 2;
        EXPECT_TRUE(sameError(thrownUserError([&] { runJob(bytes, opts, row.what); }), row.error));
        const std::optional<FailedJob> stored = lastFailedJob();
        ASSERT_TRUE(stored);
        // The job is kept as the original bytes together with its options, including copies 2, so
        // that Try Again can rerun it.
        EXPECT_EQ(stored->content, PrintContent::document(bytes));
        EXPECT_EQ(stored->opts.copies, 2);
        EXPECT_EQ(stored->title, row.what);
        const StatusCenter::Snapshot status = StatusCenter::shared().snapshot();
        EXPECT_EQ(status.activity, Activity::idle());
        ASSERT_TRUE(status.lastError);
        EXPECT_TRUE(sameError(status.lastError->error, row.error));
        EXPECT_FALSE(status.errorSeen);
        EXPECT_FALSE(status.event);
    }
    // Every row fails before connecting: no connection attempt is made and no bytes are sent.
    EXPECT_EQ(radio->connectAttempts(id), 0);
    EXPECT_EQ(printer->bytesReceived(), 0u);
}

TEST_F(JobPipelineTest, FilesThatCannotBeWrittenFailAsUnprintableBeforeAnyConnection)
{
    const Uuid id = radio->addDevice(munbyn());
    const std::string folder = makeTempDir("out");
    const PrintContent one = PrintContent::labels({ sampleLabel(96, 20) });
    struct Row {
        std::string what;
        std::optional<std::string> preview;
        std::optional<std::string> dryRun;
        std::string details;
    };
    // Each output path that cannot be written fails as unreadable, with details naming the path.
    // With both a preview and a dry run set, the preview's path is the one named.
    const Row rows[] = {
        { "preview in a missing folder", folder + "/missing/label.png", std::nullopt,
            "Cannot create " + folder + "/missing/label.png" },
        { "dry run into a missing folder", std::nullopt, folder + "/missing/job.tspl",
            "Cannot write " + folder + "/missing/job.tspl" },
        { "dry run onto a full disk", std::nullopt, "/dev/full", "Cannot write /dev/full" },
        { "dry run with a preview in a missing folder", folder + "/missing/label.png", folder + "/earlier.tspl",
            "Cannot create " + folder + "/missing/label.png" },
    };
    // A failed run leaves an earlier job file as it was.
    const Bytes earlier { 'S', 'I', 'Z', 'E' };
    writeFileBytes(folder + "/earlier.tspl", earlier);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setLastFailedJob(std::nullopt);
        opts.preview = row.preview;
        opts.dryRun = row.dryRun;
        testing::internal::CaptureStderr();
        const auto thrown = thrownUserError([&] { runJob(one, opts, row.what); });
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(sameError(thrown, UserError::unreadable.withDetails(row.details)));
        EXPECT_EQ(thrown->title, "Can’t print this file");
        // No Dry run: line may appear for a write that failed.
        EXPECT_FALSE(contains(log, "Dry run:"));
        EXPECT_TRUE(hasFailedJob());
        EXPECT_EQ(StatusCenter::shared().snapshot().lastError->error.details, row.details);
    }
    EXPECT_EQ(radio->connectAttempts(id), 0);
    EXPECT_EQ(printer->bytesReceived(), 0u);
    EXPECT_EQ(fileBytes(folder + "/earlier.tspl"), earlier);
    // The earlier file is unchanged and is the only entry in the folder, so no partial file and no
    // missing subfolder were created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

TEST_F(JobPipelineTest, ADryRunWritesEveryLabelAndCopyAndConnectsToNothing)
{
    const Uuid id = radio->addDevice(munbyn());
    opts.copies = 2;
    opts.dryRun = makeTempDir("dry") + "/job.tspl";
    const std::string previews = makeTempDir("preview");
    // Previews of several labels are numbered; the test expects label-2.png for the second.
    opts.preview = previews + "/label.png";
    const Bytes pdf = labelPdf(2);
    std::vector<std::string> seen;
    StatusCenter::shared().observe([&] { seen.push_back(activityText(StatusCenter::shared().snapshot().activity)); });

    testing::internal::CaptureStderr();
    EXPECT_EQ(runJob(pdf, opts, "Dry"), 2);
    const std::string log = testing::internal::GetCapturedStderr();
    processFor(std::chrono::milliseconds(50));

    const std::vector<MonoBitmap> rendered = renderDocument(pdf, opts);
    const Bytes expected = joined(tsplJobs(rendered, opts));
    EXPECT_EQ(fileBytes(*opts.dryRun), expected);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(previews + "/label-2.png")));
    EXPECT_TRUE(
        contains(log, "] Dry run: " + std::to_string(expected.size()) + " bytes of TSPL in " + *opts.dryRun + "\n"));
    EXPECT_FALSE(contains(log, "Connected to"));
    EXPECT_EQ(radio->connectAttempts(id), 0);
    // A dry run neither scans nor connects.
    EXPECT_EQ(radio->scanStarts(), 0);
    // Two updates: preparing, then idle with the job recorded.
    EXPECT_EQ(seen, (std::vector<std::string> { "idle", "idle" }));
    EXPECT_EQ(StatusCenter::shared().snapshot().lastJob->pages, 2);
}

TEST_F(JobPipelineTest, ALongDocumentIsHeldAFewLabelsAtATime)
{
    // Each label of this document is a megabyte: all of them at once would be 100 MB.
    const Bytes pdf = labelPdf(100);
    // With no label size set, the rendered width comes out at 813 dots, as checked below.
    opts.label.reset();
    opts.dryRun = makeTempDir("long") + "/job.tspl";
    // Kept in an optional so the measurement can be ended with reset before the renderDocument
    // call below, which holds all 100 labels at once.
    std::optional<HeapPeak> peak;
    peak.emplace();
    EXPECT_EQ(runJob(pdf, opts, "Long"), 100);
    const std::size_t held = peak->aboveStart();
    peak.reset();
    // 64 << 20 is 64 MiB, well under the roughly 100 MB that all the labels would take at once.
    EXPECT_LT(held, std::size_t(64) << 20) << held;

    const Bytes written = fileBytes(*opts.dryRun);
    const std::vector<MonoBitmap> rendered = renderDocument(pdf, opts);
    ASSERT_EQ(rendered.size(), 100u);
    EXPECT_EQ(rendered.front().width, 813);
    // The pipeline's few-at-a-time output must equal encoding every page at once.
    EXPECT_TRUE(written == joined(tsplJobs(rendered, opts)));
}

TEST_F(JobPipelineTest, SeveralDocumentsPrintOneAfterAnotherAndAFailureKeepsTheirBytes)
{
    const Uuid id = radio->addDevice(munbyn());
    const Bytes two = labelPdf(2);
    const Bytes one = textPdf(1);
    opts.copies = 2;
    opts.dryRun = makeTempDir("several") + "/job.tspl";
    // Documents of 2 and 1 pages give 3 pages; copies 2 doubles the labels, not the returned
    // count.
    EXPECT_EQ(runJob(PrintContent::documents({ two, one }), opts, "2 files"), 3);
    std::vector<MonoBitmap> rendered = renderDocument(two, opts);
    rendered.push_back(renderDocument(one, opts).front());
    EXPECT_TRUE(fileBytes(*opts.dryRun) == joined(tsplJobs(rendered, opts)));

    opts.dryRun.reset();
    const std::string text = "not a document";
    // The second document cannot be read, so the whole job fails before connecting even though the
    // first is fine; the kept content holds both documents.
    const PrintContent broken = PrintContent::documents({ two, Bytes(text.begin(), text.end()) });
    EXPECT_TRUE(sameError(thrownUserError([&] { runJob(broken, opts, "2 files"); }),
        UserError::unreadable.withDetails("It isn’t a PDF or an image.")));
    EXPECT_EQ(radio->connectAttempts(id), 0);
    ASSERT_TRUE(lastFailedJob());
    EXPECT_EQ(lastFailedJob()->content, broken);
}

// Chosen pages of several documents, as the print window sends them: each copy takes the pages in the
// order given, a document with none chosen adds nothing, and a page a document lacks fails the job.
TEST_F(JobPipelineTest, ChosenPagesOfSeveralDocumentsPrintInTheirOrderEveryCopyInTurn)
{
    // The span views bytes owned by the shared pointer stored next to it, so the span stays valid
    // for as long as the content is kept.
    const auto shared = [](const Bytes& bytes, std::vector<size_t> pages) {
        auto owner = std::make_shared<const Bytes>(bytes);
        return DocumentPages { owner, std::span(*owner), std::move(pages) };
    };
    const Bytes four = labelPdf(4);
    const Bytes two = textPdf(2);
    const std::vector<MonoBitmap> fours = renderDocument(four, opts);
    const std::vector<MonoBitmap> twos = renderDocument(two, opts);
    opts.copies = 2;
    opts.dryRun = makeTempDir("pages") + "/job.tspl";
    const PrintContent chosen
        = PrintContent::pages({ shared(four, { 3, 0 }), shared(two, {}), shared(four, { 1 }), shared(two, { 1 }) });
    EXPECT_EQ(runJob(chosen, opts, "4 labels"), 4);
    EXPECT_TRUE(fileBytes(*opts.dryRun) == joined(tsplJobs({ fours[3], fours[0], fours[1], twos[1] }, opts)));

    // Index 2 is past the end of a two-page document, so the whole job fails as unreadable and is
    // kept for retry.
    const PrintContent missing = PrintContent::pages({ shared(four, { 0 }), shared(two, { 2 }) });
    EXPECT_TRUE(sameError(thrownUserError([&] { runJob(missing, opts, "2 labels"); }), UserError::unreadable));
    ASSERT_TRUE(lastFailedJob());
    EXPECT_EQ(lastFailedJob()->content, missing);
}

TEST_F(JobPipelineTest, ASuccessClearsTheStoredJobAndTheLastError)
{
    radio->addDevice(munbyn());
    failOnce();
    // One successful job after a failure clears both the kept job and the last error.
    EXPECT_EQ(runJob(PrintContent::labels({ sampleLabel(96, 20) }), opts, "Fine"), 1);
    EXPECT_FALSE(hasFailedJob());
    EXPECT_FALSE(StatusCenter::shared().snapshot().lastError);
    EXPECT_EQ(StatusCenter::shared().snapshot().lastJob->title, "Fine");
}

TEST_F(JobPipelineTest, AFailedConnectionIsRecordedWithoutALink)
{
    // No device was added, so the connection fails as printer not found and no printer is saved.
    const auto thrown = thrownUserError([&] { runJob(PrintContent::labels({ sampleLabel(96, 20) }), opts, "Nobody"); });
    EXPECT_TRUE(sameError(thrown, UserError::printerNotFound));
    EXPECT_TRUE(hasFailedJob());
    EXPECT_EQ(Settings::savedPrinterID(PrinterProfile::munbyn), std::nullopt);
}

// Nobody can press "Try Again" on a headless server: its failed job is recorded as the last error only.
TEST_F(JobPipelineTest, AHeadlessJobThatFailsIsNotKept)
{
    opts.headless = true;
    const auto thrown = thrownUserError([&] { runJob(PrintContent::labels({ sampleLabel(96, 20) }), opts, "Nobody"); });
    EXPECT_TRUE(sameError(thrown, UserError::printerNotFound));
    EXPECT_FALSE(hasFailedJob());
    ASSERT_TRUE(StatusCenter::shared().snapshot().lastError);
    EXPECT_TRUE(sameError(StatusCenter::shared().snapshot().lastError->error, UserError::printerNotFound));
}

// A kept job shares the document's bytes instead of holding a second copy of them.
TEST(PrintContentTest, CopiesShareTheDocumentsBytes)
{
    const PrintContent content = PrintContent::document(Bytes(1000, 7));
    const PrintContent copy = content;
    // The same data pointer shows that the copy shares the bytes. Equality compares contents:
    // fresh equal bytes compare equal, but a list of documents never equals a single document.
    EXPECT_EQ(copy.bytes().data(), content.bytes().data());
    EXPECT_EQ(copy, content);
    EXPECT_EQ(PrintContent::document(Bytes(1000, 7)), content);
    EXPECT_NE(PrintContent::document(Bytes(1000, 8)), content);
    EXPECT_NE(PrintContent::documents({ Bytes(1000, 7) }), content);
}

} // namespace
} // namespace dotwren::test
