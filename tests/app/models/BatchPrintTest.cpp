/*
 * Tests that the batch print model hands exactly its included labels to the print pipeline, both
 * into a dry-run folder and over a simulated Bluetooth printer. The dry-run tests check the log
 * line, the status job title, the files written and that their bytes match labels rendered from
 * the batch itself. The printer tests check what the simulated device receives, and how a dropped
 * link sets the interrupted flag and what clears it again: a later good print, or a retry of the
 * batch's own failed job. Each test renders the batch (waitRendered), prints, then drains the job
 * queue (waitPrinted) before checking.
 */
#include "app/kit/PrintWindowLink.h"
#include "app/models/BatchModel.h"
#include "app/start/RecoveryDispatch.h"

#include "core/base/FileBytes.h"
#include "core/encode/Preview.h"
#include "core/encode/TsplEncoder.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/status/FailedJob.h"
#include "jobs/status/StatusCenter.h"

#include "tests/support/BatchRendered.h"
#include "tests/support/JoinedJobs.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PngFile.h"
#include "tests/support/SimBleTest.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

// Builds a label PDF with the given page count as a QByteArray, the form add(name, bytes) takes.
QByteArray pdf(int pages)
{
    const std::vector<std::uint8_t> bytes = labelPdf(pages);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// ASSERT inside a void helper returns only from the helper, so a failed wait marks the test failed
// but the caller carries on.
void waitRendered(const BatchModel& batch) { ASSERT_TRUE(waitUntilRendered(batch)); }

// Waits until the print handed to the job queue has run and its outcome has reached the model.
void waitPrinted()
{
    // An empty task returns only after the tasks queued ahead of it have run; the short event-loop
    // pass then lets the posted outcome reach the model.
    jobQueue().sync([] {});
    processFor(std::chrono::milliseconds(20));
}

std::vector<std::string> filesIn(const QString& folder)
{
    // Sorted by name, so the result compares exactly with the expected lists in the table.
    std::vector<std::string> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

// Prints with a dry-run folder, where the pipeline writes the printer commands and the previews.
class BatchDryRunTest : public testing::Test {
protected:
    // Each test gets a fresh temporary folder, set in the app options before the test body builds
    // any BatchModel.
    void SetUp() override
    {
        dryRunDir = QString::fromStdString(makeTempDir("dry-run"));
        Options app;
        app.dryRunDir = dryRunDir.toStdString();
        setAppOptions(app);
    }

    QString dryRunDir;
};

TEST_F(BatchDryRunTest, OneJobOfTheIncludedLabelsWithItsTitleAndLogLine)
{
    // File indices are 0-based into batch.files() in add order, while page numbers are 1-based, as
    // in the labels' page field.
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, int>> files;
        // Pages left out, as (file, page).
        std::vector<std::pair<int, int>> skipped;
        // Pages deleted, as (file, page).
        std::vector<std::pair<int, int>> removed;
        // Adds a path to a file that does not exist after the named files; the third row expects
        // it to add no labels, count as no file and leave the title "Alpha".
        bool unreadableFile;
        int copies;
        std::string title;
        std::string logLine;
        // Expected dry-run file names in name order: one label gives batch.png, several give
        // batch-1.png, batch-2.png and so on.
        std::vector<std::string> written;
    };
    // Last row traced: Alpha pages 1-4 lose page 2 and skip page 3, leaving 1 and 4; Beta skips
    // both pages; Gamma loses page 3 and skips page 1, leaving 2. That is 3 labels, and the log
    // still counts 3 files.
    const Row rows[] = {
        { "two files, one page left out", { { "Alpha", 2 }, { "Beta", 1 } }, { { 1, 1 } }, {}, false, 2, "2 labels",
            "Print: 2 label(s) from 2 file(s), 2 copies\n", { "batch-1.png", "batch-2.png", "batch.tspl" } },
        { "one file", { { "Invoice", 1 } }, {}, {}, false, 1, "Invoice", "Print: 1 label(s) from 1 file(s), 1 copy\n",
            { "batch.png", "batch.tspl" } },
        { "a failed file has no labels", { { "Alpha", 3 } }, { { 0, 2 } }, {}, true, 3, "Alpha",
            "Print: 2 label(s) from 1 file(s), 3 copies\n", { "batch-1.png", "batch-2.png", "batch.tspl" } },
        { "pages deleted and left out across files, a file with every page left out between",
            { { "Alpha", 4 }, { "Beta", 2 }, { "Gamma", 3 } }, { { 0, 3 }, { 1, 1 }, { 1, 2 }, { 2, 1 } },
            { { 0, 2 }, { 2, 3 } }, false, 2, "3 labels", "Print: 3 label(s) from 3 file(s), 2 copies\n",
            { "batch-1.png", "batch-2.png", "batch-3.png", "batch.tspl" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The fixture's folder is shared by every row, so the previous row's output is removed
        // first.
        for (const std::string& name : filesIn(dryRunDir))
            QFile::remove(QDir(dryRunDir).filePath(QString::fromStdString(name)));
        BatchModel batch;
        for (const auto& [name, pages] : row.files)
            batch.add(name, pdf(pages));
        if (row.unreadableFile)
            batch.add({ QUrl::fromLocalFile(QDir(dryRunDir).filePath("missing.pdf")) });
        waitRendered(batch);
        // Removals come before skips, and skips match labels by page number rather than by
        // position, so a skipped page still names the same page after earlier pages of that file
        // were removed.
        for (const auto& [file, page] : row.removed)
            batch.remove(batch.files()[size_t(file)].id, page);
        for (const auto& [file, page] : row.skipped) {
            const BatchFile& shown = batch.files()[size_t(file)];
            for (const BatchLabel& label : shown.labels())
                if (label.page == page)
                    batch.toggle(label, shown.id);
        }
        batch.setCopies(row.copies);
        // Set beforehand so the test can see printLabels clear it when the print is handed over.
        batch.setInterrupted(true);
        StderrCapture log;
        batch.printLabels();
        EXPECT_FALSE(batch.interrupted()) << "cleared when the print is handed over";
        waitPrinted();
        // Exactly one log line per print, naming the counts of labels, files and copies.
        EXPECT_EQ(occurrences(log.finish(), row.logLine), 1);
        EXPECT_EQ(StatusCenter::shared().snapshot().lastJob->title, row.title);
        EXPECT_EQ(filesIn(dryRunDir), row.written);
        EXPECT_FALSE(batch.interrupted());
        // The bytes the printer gets are those of the labels rendered whole, every copy in turn.
        const std::vector<MonoBitmap> labels = includedLabels(batch);
        Options opts = batch.renderOptions();
        // The expected commands are built with the row's copy count.
        opts.copies = row.copies;
        const std::string tspl = QDir(dryRunDir).filePath("batch.tspl").toStdString();
        EXPECT_EQ(readFileBytes(tspl), joinedJobs(tsplJobs(labels, opts)));
        for (size_t n = 0; n < labels.size(); ++n) {
            // The numbered name for label n+1 of labels.size(); with a single label this is plain
            // batch.png, as the second row's file list shows.
            const std::string png
                = previewPath(QDir(dryRunDir).filePath("batch.png").toStdString(), n + 1, labels.size());
            EXPECT_EQ(readPNG(png), labels[n]) << png;
        }
    }
}

// With every label toggled off, printLabels leaves everything alone: no log line, no status job,
// no files, and the interrupted flag stays set.
TEST_F(BatchDryRunTest, APrintWithEveryPageLeftOutDoesNothing)
{
    BatchModel batch;
    batch.add("Pair", pdf(2));
    waitRendered(batch);
    // A copy, so the loop walks a fixed list of labels while toggle updates the model.
    const BatchFile pair = batch.files()[0];
    for (const BatchLabel& label : pair.labels())
        batch.toggle(label, pair.id);
    batch.setInterrupted(true);
    StderrCapture log;
    batch.printLabels();
    waitPrinted();
    EXPECT_EQ(occurrences(log.finish(), "Print: "), 0);
    EXPECT_TRUE(batch.interrupted());
    EXPECT_FALSE(StatusCenter::shared().snapshot().lastJob);
    EXPECT_TRUE(filesIn(dryRunDir).empty());
}

// Prints through the job pipeline to the simulated MUNBYN.
class BatchPrintTest : public SimBleTest { };

TEST_F(BatchPrintTest, ThePrinterGetsTheIncludedPagesOfTheFilesAsTheyWereAdded)
{
    const QString folder = QString::fromStdString(makeTempDir("documents"));
    const QString path = QDir(folder).filePath("Three.pdf");
    writeFileBytes(path.toStdString(), labelPdf(3));
    radio->addDevice(munbyn());
    BatchModel batch;
    batch.setLabel({ 100, 150 });
    batch.add({ QUrl::fromLocalFile(path) });
    batch.add("Other", pdf(1));
    waitRendered(batch);
    // Leaves out the second page of Three, so the printer should get pages 1 and 3 of Three and
    // then the one page of Other.
    batch.toggle(batch.files()[0].labels()[1], batch.files()[0].id);
    // The print renders from the bytes read when the file was added, not from the file.
    ASSERT_TRUE(QFile::remove(path));

    StderrCapture log;
    batch.printLabels();
    waitPrinted();
    // No "Print: rendered" line means the print reused the tiles made when the files were added.
    EXPECT_EQ(occurrences(log.finish(), "Print: rendered"), 0) << "the tiles are not rendered again";
    const std::vector<MonoBitmap> expected = includedLabels(batch);
    const auto labels = printer->labels();
    ASSERT_EQ(labels.size(), 3u);
    for (size_t n = 0; n < labels.size(); ++n)
        EXPECT_TRUE(labels[n].bitmap == expected[n]) << "label " << n + 1;
    EXPECT_FALSE(batch.interrupted());
}

TEST_F(BatchPrintTest, ALinkLostMidJobMarksTheBatchInterruptedUntilAGoodPrint)
{
    SimBleDevice device = munbyn();
    // The simulated device drops the link after 2000 bytes, so the first print fails partway
    // through.
    device.dropAfterBytes = 2000;
    const Uuid id = radio->addDevice(device);
    BatchModel batch;
    batch.add("Label", pdf(1));
    waitRendered(batch);
    batch.printLabels();
    // The failure arrives asynchronously, so the test polls for up to 60 seconds instead of
    // waiting on the queue alone.
    ASSERT_TRUE(processUntil([&] { return batch.interrupted(); }, std::chrono::seconds(60)));
    waitPrinted();
    EXPECT_TRUE(batch.interrupted());

    radio->changeDevice(id, [](SimBleDevice& changed) { changed.dropAfterBytes.reset(); });
    batch.printLabels();
    // Handing over a new print clears the flag at once; the checks after waitPrinted confirm it
    // stays clear and that only this print reached the printer.
    EXPECT_FALSE(batch.interrupted());
    waitPrinted();
    EXPECT_FALSE(batch.interrupted());
    EXPECT_EQ(printer->labels().size(), 1u);
}

TEST_F(BatchPrintTest, TryAgainThatPrintsTheBatchsOwnFailedJobEndsTheInterruption)
{
    struct Row {
        const char* what;
        // Another job fails after the batch, so Try Again runs that one.
        bool anotherJobFailsLater;
        // In the second row, Try Again retries the other job, so the batch's own failure stays
        // unresolved and the flag stays set.
        bool interruptedAfter;
    };
    const Row rows[] = {
        { "the batch's own job printed", false, false },
        { "another job printed", true, true },
    };
    const Uuid id = radio->addDevice(munbyn());
    const auto dropLink = [&](bool drop) {
        radio->changeDevice(id, [drop](SimBleDevice& changed) {
            changed.dropAfterBytes = drop ? std::optional<size_t>(2000) : std::nullopt;
        });
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        dropLink(true);
        BatchModel batch;
        // Routes the number of a printed failed job to this batch, which ends its interruption
        // only when that number is its own job.
        printWindowLink().failedJobPrinted = [&batch](std::uint64_t number) { batch.failedJobPrinted(number); };
        batch.add("Label", pdf(1));
        waitRendered(batch);
        batch.printLabels();
        ASSERT_TRUE(processUntil([&] { return batch.interrupted(); }, std::chrono::seconds(60)));
        waitPrinted();
        if (row.anotherJobFailsLater) {
            // Fails because the link still drops, becoming the later failed job that Try Again
            // picks up.
            EXPECT_FALSE(runJobReporting(PrintContent::labels(includedLabels(batch)), Options(), "Other"));
        }
        dropLink(false);
        const size_t before = printer->labels().size();

        handle(Recovery::tryAgain);
        waitPrinted();
        EXPECT_FALSE(hasFailedJob()) << "the retry printed";
        EXPECT_EQ(printer->labels().size(), before + 1);
        EXPECT_EQ(batch.interrupted(), row.interruptedAfter);
        // The hook captures this row's batch by reference, and the batch is destroyed at the end
        // of the iteration, so the hook is cleared first.
        printWindowLink().failedJobPrinted = {};
    }
}

TEST_F(BatchPrintTest, PrintWhenReadyPrintsAfterEveryRenderThatLeavesNothingRendering)
{
    radio->addDevice(munbyn());
    BatchModel batch;
    batch.setPrintWhenReady(true);
    batch.add("First", pdf(1));
    batch.add("Second", pdf(1));
    // Waits until both labels arrive, then checks again after draining the queue, so an extra
    // print after the first render would show as a third label.
    ASSERT_TRUE(processUntil([&] { return printer->labels().size() == 2; }, std::chrono::seconds(60)));
    waitPrinted();
    EXPECT_EQ(printer->labels().size(), 2u) << "one print once both files are rendered";

    // A new label size re-renders both files, and print-when-ready prints again once nothing is
    // rendering; the last label's width of 50 * 8 dots shows it used the new size.
    batch.setLabel({ 50, 30 });
    ASSERT_TRUE(processUntil([&] { return printer->labels().size() == 4; }, std::chrono::seconds(60)));
    waitPrinted();
    EXPECT_EQ(printer->labels().size(), 4u);
    EXPECT_EQ(printer->labels()[3].bitmap.width, 50 * 8);
}

} // namespace
} // namespace dotwren::test
