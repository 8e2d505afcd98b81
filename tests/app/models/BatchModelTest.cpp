/*
 * Tests BatchModel, which holds the files added for printing, reads them off the main thread, and
 * renders each into labels through a DocumentRenderer on a pool of render threads. It also keeps,
 * per file, a state, a render ID, labels, a page count and which pages are selected. Most tests
 * add files, wait with waitRendered until nothing renders, then inspect files(). RenderGate and
 * RenderWatch replace the renderer to hold renders back or count how many run together. Every new
 * render of a file raises its renderID, results of superseded renders are dropped, and label,
 * photos and profile changes start a render only when a value actually changes.
 */
#include "app/models/BatchModel.h"
#include "app/models/RenderQueue.h"
#include "app/window/batch/LabelTile.h"

#include "core/base/FileBytes.h"
#include "core/base/UserError.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsStore.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/StatusCenter.h"

#include "tests/support/BatchRendered.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/RenderGate.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace dotwren::test {
namespace {

// The text every file shows when it cannot be read as a regular file.
const std::string unreadableText = "Couldn’t open this file";

// A 160x240 white PNG with one black rectangle, so it renders to a label that is not blank.
std::vector<std::uint8_t> pngLabel()
{
    QImage image(160, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(20, 20, 120, 60, Qt::black);
    painter.end();
    return encodeImage(image);
}

// Copies the bytes into a QByteArray of the same size.
QByteArray bytesOf(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// File names in the batch's order, for comparing with expected lists.
std::vector<std::string> namesOf(const BatchModel& batch)
{
    std::vector<std::string> names;
    for (const BatchFile& file : batch.files())
        names.push_back(file.name);
    return names;
}

// Whether the tile's preview has the label's shape, within a pixel's rounding.
bool shapedLike(const BatchLabel& label, const LabelSize& size)
{
    // Compares the preview's width-to-height ratio with the label's w/h, allowing 0.02 for the
    // rounding of a pixel.
    const double aspect = double(label.image.width()) / label.image.height();
    return std::abs(aspect - size.w / size.h) < 0.02;
}

// The page numbers of the labels a file shows, in order. Deleted pages are absent and left-out
// pages still count.
std::vector<int> pagesOf(const BatchFile& file)
{
    std::vector<int> pages;
    for (const BatchLabel& label : file.labels())
        pages.push_back(label.page);
    return pages;
}

// Renders as the batch does and notes how many renders run at once. One document can be held back until
// every other render has finished.
class RenderWatch {
public:
    // heldBack is the document whose render must wait, and others is how many other renders it
    // waits for. An empty heldBack holds nothing back.
    explicit RenderWatch(QByteArray heldBack = {}, int others = 0)
        : m_heldBack(std::move(heldBack))
        , m_others(others)
    {
    }

    // The returned renderer captures this, so the watch must outlive any batch using it; the tests
    // declare it before the batch.
    DocumentRenderer renderer()
    {
        return [this](const QByteArray& data, const Options& opts, const LabelSink& each) {
            // The held render is picked out by comparing document bytes, so the documents must
            // differ.
            const bool held = !m_heldBack.isEmpty() && data == m_heldBack;
            {
                std::unique_lock guard(m_lock);
                ++m_running;
                // m_running counts renders inside the renderer right now; its peak is the most
                // that ran at once.
                m_mostAtOnce = std::max(m_mostAtOnce, m_running);
                // Bounded, so that renders one at a time fail the test instead of hanging it.
                if (held)
                    m_othersFirst = m_changed.wait_for(
                        guard, std::chrono::seconds(60), [this] { return m_finished == m_others; });
            }
            // Rendering happens outside the lock so other renders proceed alongside it.
            renderDocumentBytes(data, opts, each);
            std::lock_guard guard(m_lock);
            --m_running;
            // The held render does not count itself, so the wait's predicate m_finished ==
            // m_others counts only the others.
            m_finished += held ? 0 : 1;
            // Wakes the held render to recheck its predicate after every finished render.
            m_changed.notify_all();
        };
    }

    int mostAtOnce() const
    {
        std::lock_guard guard(m_lock);
        return m_mostAtOnce;
    }

    bool othersFinishedFirst() const
    {
        std::lock_guard guard(m_lock);
        return m_othersFirst;
    }

private:
    const QByteArray m_heldBack;
    const int m_others;
    // Mutable so the const getters can lock it.
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int m_running = 0;
    int m_mostAtOnce = 0;
    int m_finished = 0;
    // Set from wait_for's result, which is the predicate's value. It is true only if the others
    // finished within 60 seconds.
    bool m_othersFirst = false;
};

class BatchModelTest : public testing::Test {
protected:
    // Each test writes its files into a fresh temporary folder.
    void SetUp() override { folder = QString::fromStdString(makeTempDir("batch")); }

    QString path(const QString& name) const { return QDir(folder).filePath(name); }

    // Writes the bytes under the test folder and returns a file URL, the form add takes for
    // dropped files.
    QUrl write(const QString& name, const std::vector<std::uint8_t>& bytes) const
    {
        writeFileBytes(path(name).toStdString(), bytes);
        return QUrl::fromLocalFile(path(name));
    }

    // Fails the test if the batch is still rendering when waitUntilRendered gives up.
    static void waitRendered(const BatchModel& batch) { ASSERT_TRUE(waitUntilRendered(batch)); }

    QString folder;
};

TEST_F(BatchModelTest, AFolderGivesItsPdfsAndImagesInNameOrder)
{
    write("b.pdf", labelPdf(1));
    write("a10.png", pngLabel());
    write("a2.png", pngLabel());
    write("C.pdf", labelPdf(1));
    write(".hidden.pdf", labelPdf(1));
    write("notes.txt", { 'h', 'i' });
    QDir(folder).mkdir("sub");
    // A file inside a subfolder, which must not be picked up.
    write("sub/a1.pdf", labelPdf(1));

    BatchModel batch;
    batch.add({ QUrl::fromLocalFile(folder) });
    // Natural, case-insensitive name order: a2 before a10, and C after b. The hidden file, the
    // text file and the subfolder's contents are left out.
    EXPECT_EQ(namesOf(batch), (std::vector<std::string> { "a2", "a10", "b", "C" }));
    for (const BatchFile& file : batch.files())
        EXPECT_TRUE(file.isRendering()) << file.name;
    waitRendered(batch);
    for (const BatchFile& file : batch.files()) {
        EXPECT_EQ(file.state.kind(), BatchFile::State::Kind::ready) << file.name;
        EXPECT_EQ(pagesOf(file), std::vector<int> { 1 }) << file.name;
    }
}

TEST_F(BatchModelTest, AFileIsNamedWithoutItsLastExtension)
{
    struct Row {
        QString file;
        std::string name;
    };
    // Only the last extension is cut: "a.b.png" keeps "a.b", a name without a dot stays whole, and
    // ".hidden.pdf" keeps ".hidden".
    const Row rows[] = {
        { "Invoice.pdf", "Invoice" },
        { "a.b.png", "a.b" },
        { "noext", "noext" },
        { ".hidden.pdf", ".hidden" },
    };
    BatchModel batch;
    QList<QUrl> urls;
    std::vector<std::string> expected;
    std::vector<QByteArray> contents;
    for (const Row& row : rows) {
        const std::vector<std::uint8_t> bytes = row.file.endsWith(".png") ? pngLabel() : labelPdf(1);
        urls.append(write(row.file, bytes));
        expected.push_back(row.name);
        contents.push_back(bytesOf(bytes));
    }
    batch.add(urls);
    EXPECT_EQ(namesOf(batch), expected);
    waitRendered(batch);
    for (size_t i = 0; i < contents.size(); ++i)
        EXPECT_EQ(batch.files()[i].data, contents[i]) << "the whole file is read";
    // Four one-page files give four labels.
    EXPECT_EQ(batch.labelCount(), 4);
}

TEST_F(BatchModelTest, WhatCannotBeReadAsARegularFileFailsAndIsNeverRendered)
{
    ::symlink(path("nowhere.pdf").toLocal8Bit().constData(), path("dangling.pdf").toLocal8Bit().constData());
    // A folder that is made and removed again, so the URL points at a path that no longer exists.
    QDir(folder).mkdir("gone");
    const QUrl vanished = QUrl::fromLocalFile(path("gone"));
    QDir(folder).rmdir("gone");
    ::mkfifo(path("pipe.pdf").toLocal8Bit().constData(), 0600);
    // A Unix socket bound at "socket.pdf", an entry in the folder that is not a regular file.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = path("socket.pdf").toLocal8Bit();
    // The path must fit in sun_path together with its terminating zero, which the zero-initialised
    // address supplies.
    ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    QFile huge(path("video.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // 1 GiB plus one byte, left sparse. Like the other rows, it must end with the unreadable text.
    ASSERT_TRUE(huge.resize((qint64(1) << 30) + 1)) << "a sparse file, nothing is written";
    huge.close();

    struct Row {
        QUrl url;
        std::string name;
    };
    const Row rows[] = {
        { QUrl::fromLocalFile(path("missing.pdf")), "missing" },
        { QUrl::fromLocalFile(path("dangling.pdf")), "dangling" },
        { vanished, "gone" },
        { QUrl::fromLocalFile(path("pipe.pdf")), "pipe" },
        { QUrl::fromLocalFile(path("socket.pdf")), "socket" },
        { QUrl::fromLocalFile("/dev/zero"), "zero" },
        { QUrl::fromLocalFile(path("video.png")), "video" },
    };
    // Captures stderr so the test can check that no render was ever logged.
    StderrCapture log;
    BatchModel batch;
    for (const Row& row : rows)
        batch.add({ row.url });
    waitRendered(batch);
    ASSERT_EQ(batch.files().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const BatchFile& file = batch.files()[i];
        EXPECT_EQ(file.name, row.name);
        EXPECT_EQ(file.state.kind(), BatchFile::State::Kind::failed);
        EXPECT_EQ(file.state.text(), unreadableText);
        // No data, render ID 0 and no pages: the renderer was never called for these files.
        EXPECT_TRUE(file.data.isEmpty());
        EXPECT_EQ(file.renderID, 0);
        EXPECT_EQ(file.pageCount, 0);
    }
    ::close(listener);
    EXPECT_FALSE(batch.isRendering());
    batch.setLabel({ 62, 100 });
    // A label change restarts no render for files whose read failed.
    EXPECT_FALSE(batch.isRendering()) << "failed reads stay failed";
    // Draining the job queue and running events gives any late render a chance to log before the
    // log is checked.
    jobQueue().sync([] {});
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(occurrences(log.finish(), "Print: rendered"), 0);
    EXPECT_EQ(batch.labelCount(), 0);
}

// A big file first: the main thread turns while it is read, and the files after it keep their places.
TEST_F(BatchModelTest, DroppedFilesAreReadOffTheMainThreadAndKeepTheirOrder)
{
    // 128 MiB, large enough that reading it takes several turns of the main loop.
    constexpr qint64 big = qint64(128) << 20;
    QFile bigFile(path("big.png"));
    ASSERT_TRUE(bigFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(bigFile.resize(big)) << "a sparse file, nothing is written";
    bigFile.close();
    const QList<QUrl> urls = { QUrl::fromLocalFile(path("big.png")), write("a.pdf", labelPdf(2)),
        write("b.png", pngLabel()), write("c.pdf", labelPdf(1)) };

    BatchModel batch;
    int turns = 0;
    std::optional<int> turnsWhenRead;
    QTimer turn;
    // A 0 ms timer fires once per turn of the event loop, so turns counts how often the loop ran.
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    QObject::connect(&batch, &BatchModel::filesChanged, [&] {
        // Notes the turn count the first time the big file's bytes appear in the model.
        if (!turnsWhenRead && !batch.files().empty() && !batch.files()[0].data.isEmpty())
            turnsWhenRead = turns;
    });
    turn.start(0);
    batch.add(urls);
    // All four show at once, in the order given, with no bytes read yet.
    EXPECT_EQ(namesOf(batch), (std::vector<std::string> { "big", "a", "b", "c" })) << "shown at once, in order";
    for (const BatchFile& file : batch.files()) {
        EXPECT_TRUE(file.isRendering()) << file.name;
        EXPECT_TRUE(file.data.isEmpty()) << file.name << " read on the main thread";
    }
    // Removed before its turn: never read, never back.
    batch.remove(batch.files()[3].id);
    waitRendered(batch);
    turn.stop();

    ASSERT_TRUE(turnsWhenRead);
    // The loop turned before the read landed, so the read did not block the main thread.
    EXPECT_GT(*turnsWhenRead, 0) << "the main thread waited for the read";
    EXPECT_EQ(namesOf(batch), (std::vector<std::string> { "big", "a", "b" }));
    EXPECT_EQ(batch.files()[0].data.size(), big);
    // The big file is read in full, but its zero bytes do not form a document, so it fails.
    EXPECT_EQ(batch.files()[0].state.kind(), BatchFile::State::Kind::failed);
    EXPECT_EQ(pagesOf(batch.files()[1]), (std::vector<int> { 1, 2 }));
    EXPECT_EQ(pagesOf(batch.files()[2]), std::vector<int> { 1 });
}

// What a tile holds is a preview at the tile's size, drawn from the label as it prints (here turned onto a
// landscape label), not the label itself.
TEST_F(BatchModelTest, TilesHoldAPreviewOfTheLabelAtTheTilesSize)
{
    // A landscape label, 50 wide and 30 high.
    const LabelSize size { 50, 30 };
    BatchModel batch;
    batch.setLabel(size);
    batch.add("Three", bytesOf(labelPdf(3)));
    waitRendered(batch);
    const std::vector<MonoBitmap> labels = includedLabels(batch);
    const std::vector<BatchLabel>& shown = batch.files()[0].labels();
    ASSERT_EQ(shown.size(), labels.size());
    // The tile's paper size in device pixels. The preview may not exceed it, after rounding up.
    const QSizeF paper = LabelTile::paper(size.w / size.h).size() * qGuiApp->devicePixelRatio();
    for (size_t n = 0; n < shown.size(); ++n) {
        SCOPED_TRACE(n);
        const QImage& preview = shown[n].image;
        EXPECT_LE(preview.width(), std::ceil(paper.width()));
        EXPECT_LE(preview.height(), std::ceil(paper.height()));
        const MonoBitmap& label = labels[n];
        // Wraps the printed label's one-byte-per-pixel gray data, with width as the bytes per
        // line.
        const QImage printed(label.pixels.data(), label.width, label.height, label.width, QImage::Format_Grayscale8);
        // The preview must equal the printed label scaled smoothly to the preview's size, so it
        // comes from the label as printed.
        EXPECT_EQ(preview, printed.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
}

TEST_F(BatchModelTest, AnEmptyFileRendersOnceFailsAndIsSkippedLater)
{
    StderrCapture log;
    BatchModel batch;
    // A zero-byte file is still rendered once, then fails.
    batch.add({ write("empty.pdf", {}) });
    EXPECT_TRUE(batch.files()[0].isRendering());
    waitRendered(batch);
    EXPECT_EQ(batch.files()[0].state.text(), "Can’t print this file");
    batch.setLabel({ 62, 100 });
    EXPECT_FALSE(batch.isRendering());
    // renderID stays 1: the later label change does not render a failed file again.
    EXPECT_EQ(batch.files()[0].renderID, 1);
    EXPECT_TRUE(log.waitFor("Print: empty cannot be printed: Can’t print this file. It isn’t a PDF or an image"));
}

TEST_F(BatchModelTest, ARenderFailureShowsTheErrorsTitleAndKeepsThePageCount)
{
    struct Row {
        const char* what;
        std::function<void()> fail;
        std::string shown;
        std::string reason;
        // The log's addition to the reason: the inner text stays out of the tile.
        std::string logged;
    };
    // A UserError shows its own title and message. Any other exception shows a generic title and
    // reason, and its text goes only to the log, in brackets.
    const Row rows[] = {
        { "a user error", [] { throw UserError::emptyPDF; }, UserError::emptyPDF.title, UserError::emptyPDF.message,
            "" },
        { "any other error", [] { throw std::runtime_error("out of memory"); }, "Can’t print this file",
            "It couldn’t be rendered. Try again; if it fails again, save or download the file again.",
            " [out of memory]" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::atomic<int> calls = 0;
        // The first call renders normally, so the page count is known. Every later call throws.
        BatchModel batch(nullptr, [&](const QByteArray& data, const Options& opts, const LabelSink& each) {
            if (calls++ > 0)
                row.fail();
            renderDocumentBytes(data, opts, each);
        });
        batch.add("Three", bytesOf(labelPdf(3)));
        waitRendered(batch);
        ASSERT_EQ(batch.files()[0].pageCount, 3);
        StderrCapture log;
        // Flipping photos forces a second render, which fails.
        batch.setPhotos(!batch.photos());
        waitRendered(batch);
        EXPECT_EQ(batch.files()[0].state.kind(), BatchFile::State::Kind::failed);
        EXPECT_EQ(batch.files()[0].state.text(), row.shown);
        EXPECT_EQ(batch.files()[0].state.reason(), row.reason);
        // The failed render keeps the page count from the successful one.
        EXPECT_EQ(batch.files()[0].pageCount, 3);
        // The log line has the form "Print: <name> cannot be printed: <title>. <reason><logged>".
        EXPECT_TRUE(
            log.waitFor("Print: Three cannot be printed: " + row.shown + ". " + row.reason + row.logged + "\n"));
    }
}

TEST_F(BatchModelTest, RealDocumentsThatCannotPrintShowTheRenderersError)
{
    struct Row {
        std::string data;
        std::string shown;
    };
    // A PostScript header and plain text both end with the unreadable title.
    const Row rows[] = {
        { "%!PS-Adobe-3.0\n", UserError::unreadable.title },
        { "not a document", UserError::unreadable.title },
    };
    BatchModel batch;
    for (const Row& row : rows)
        batch.add("Doc", QByteArray::fromStdString(row.data));
    waitRendered(batch);
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(batch.files()[i].state.text(), rows[i].shown);
}

TEST_F(BatchModelTest, OnlyTheNewestRenderOfAFileIsTaken)
{
    // RenderGate holds every render until open is called.
    RenderGate gate;
    BatchModel batch(nullptr, gate.renderer());
    std::vector<BatchLabel> ready;
    // Records every first label shown, so a label from the superseded render would be caught.
    QObject::connect(&batch, &BatchModel::filesChanged, [&] {
        for (const BatchFile& file : batch.files()) {
            if (!file.labels().empty())
                ready.push_back(file.labels()[0]);
        }
    });
    batch.add("Slow", bytesOf(labelPdf(2)));
    ASSERT_TRUE(processUntil([&] { return gate.started() == 1; }));
    // The label changes while the first render is held, so render 2 supersedes it.
    batch.setLabel({ 50, 30 });
    gate.open();
    waitRendered(batch);
    ASSERT_EQ(batch.files()[0].labels().size(), 2u);
    // The newest render, number 2, is what the file keeps.
    EXPECT_EQ(batch.files()[0].renderID, 2);
    ASSERT_FALSE(ready.empty());
    for (const BatchLabel& label : ready)
        EXPECT_TRUE(shapedLike(label, { 50, 30 })) << "a result of the superseded render was shown";
}

TEST_F(BatchModelTest, RendersAlreadySupersededWhenTheirTurnComesAreSkipped)
{
    RenderGate gate;
    StderrCapture log;
    BatchModel batch(nullptr, gate.renderer());
    // One file more than the renders that run at once: the last one waits for its turn.
    const int atOnce = RenderQueue::defaultThreads();
    for (int n = 0; n <= atOnce; ++n)
        batch.add("File " + std::to_string(n + 1), bytesOf(labelPdf(1)));
    ASSERT_TRUE(processUntil([&] { return gate.started() == atOnce; }));
    // Two label changes while the renders are held. Each file's renders 2 and 3 are queued, and
    // render 2 is superseded before its turn comes.
    batch.setLabel({ 50, 30 });
    batch.setLabel({ 60, 40 });
    gate.open();
    waitRendered(batch);
    // The renders under way ran to the end; then only the newest render of each file.
    EXPECT_EQ(gate.started(), atOnce + atOnce + 1);
    EXPECT_EQ(occurrences(log.finish(), "Print: rendered 1 page(s) in "), atOnce + atOnce + 1);
    for (const BatchFile& file : batch.files())
        EXPECT_TRUE(shapedLike(file.labels().at(0), { 60, 40 })) << file.name;
}

TEST_F(BatchModelTest, ManyFilesRenderSideBySideAndShowInFileOrder)
{
    struct Row {
        const char* what;
        std::vector<int> pages;
        bool holdFirst = false;
        std::optional<LabelSize> relabel = std::nullopt;
    };
    // Twelve one-page files.
    const std::vector<int> ones(12, 1);
    const Row rows[] = {
        { "one-page files", ones },
        { "the first file held until the others are done", { 1, 1, 1, 1, 1, 1, 1, 1, 2 }, true },
        { "a long document among one-page files", { 1, 1, 1, 30, 1, 1, 1, 1 } },
        { "the label size changed while they render", ones, false, LabelSize { 50, 30 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<QByteArray> documents;
        for (int pages : row.pages)
            documents.push_back(bytesOf(labelPdf(pages, "File " + std::to_string(documents.size() + 1))));
        // With one render thread the held file would only wait for the others in vain.
        const bool hold = row.holdFirst && RenderQueue::defaultThreads() > 1;
        // The first document is held back until all the others have finished.
        RenderWatch watch(hold ? documents[0] : QByteArray(), int(documents.size()) - 1);
        BatchModel batch(nullptr, watch.renderer());
        // Each time a file shows new labels: its place and the width of its first label.
        std::vector<std::pair<size_t, int>> shown;
        // The id of the first label last seen for each file. A new id means the file showed new
        // labels.
        std::vector<Uuid> lastShown(documents.size());
        QObject::connect(&batch, &BatchModel::filesChanged, [&] {
            for (size_t i = 0; i < batch.files().size(); ++i) {
                const std::vector<BatchLabel>& labels = batch.files()[i].labels();
                if (!labels.empty() && labels[0].id != lastShown[i]) {
                    lastShown[i] = labels[0].id;
                    shown.emplace_back(i, labels[0].image.width());
                }
            }
        });
        for (size_t i = 0; i < documents.size(); ++i)
            batch.add("File " + std::to_string(i + 1), documents[i]);
        if (row.relabel)
            batch.setLabel(*row.relabel);
        waitRendered(batch);

        // All files share one label size, so the first file's label width is the width every file
        // should show.
        const int width = batch.files()[0].labels().at(0).image.width();
        if (row.relabel) {
            EXPECT_TRUE(shapedLike(batch.files()[0].labels().at(0), *row.relabel));
        }
        std::vector<std::pair<size_t, int>> inOrder;
        for (size_t i = 0; i < documents.size(); ++i) {
            // Expected: every file once, in file order, at that width.
            inOrder.emplace_back(i, width);
            std::vector<int> pages(size_t(row.pages[i]));
            std::iota(pages.begin(), pages.end(), 1);
            EXPECT_EQ(pagesOf(batch.files()[i]), pages) << batch.files()[i].name;
            // A relabel during the first renders leaves each file at render 2.
            EXPECT_EQ(batch.files()[i].renderID, row.relabel ? 2 : 1);
        }
        EXPECT_EQ(shown, inOrder) << "each file shows its labels once, in file order, at the newest size";
        // The watch never saw more renders inside the renderer than there are threads.
        EXPECT_LE(watch.mostAtOnce(), RenderQueue::defaultThreads()) << "no more renders at once than threads";
        if (hold) {
            EXPECT_TRUE(watch.othersFinishedFirst()) << "the other files render while the first does";
        }
    }
}

TEST_F(BatchModelTest, AFileRemovedWhileItRendersStaysRemoved)
{
    RenderGate gate;
    BatchModel batch(nullptr, gate.renderer());
    batch.add("Gone", bytesOf(labelPdf(1)));
    batch.add("Kept", bytesOf(labelPdf(1)));
    // The first render has started when the file is removed.
    ASSERT_TRUE(processUntil([&] { return gate.started() >= 1; }));
    batch.remove(batch.files()[0].id);
    gate.open();
    waitRendered(batch);
    EXPECT_EQ(namesOf(batch), std::vector<std::string> { "Kept" });
    // Only the kept file's label remains; the finished render did not bring the removed file back.
    EXPECT_EQ(batch.labelCount(), 1);
}

TEST_F(BatchModelTest, RendersRunBelowTheMainThread)
{
    // On Linux, getpriority with a thread id gives that thread's niceness.
    const int mainNiceness = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    std::atomic<int> renderNiceness = -100;
    BatchModel batch(nullptr, [&](const QByteArray& data, const Options& opts, const LabelSink& each) {
        renderNiceness = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        renderDocumentBytes(data, opts, each);
    });
    batch.add("Doc", bytesOf(labelPdf(1)));
    waitRendered(batch);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::gettid())), mainNiceness);
    // The render thread runs batchRenderNiceness steps nicer than the main thread, capped at 19,
    // the highest niceness allowed. The main thread's own niceness is left unchanged.
    EXPECT_EQ(renderNiceness, std::min(mainNiceness + batchRenderNiceness, 19));
}

TEST_F(BatchModelTest, ARenderStartsByCountingThenShowsRendering)
{
    BatchModel batch;
    batch.add("Doc", bytesOf(labelPdf(1)));
    waitRendered(batch);
    std::vector<std::pair<int, bool>> changes;
    QObject::connect(&batch, &BatchModel::filesChanged,
        [&] { changes.emplace_back(batch.files()[0].renderID, batch.files()[0].isRendering()); });
    batch.setLabel({ 62, 100 });
    // The label change first raises the render ID to 2 without rendering, then marks the file
    // rendering: two notices.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>> { { 2, false }, { 2, true } }));
    waitRendered(batch);
}

TEST_F(BatchModelTest, DeletedPagesStayDeletedAcrossRenders)
{
    BatchModel batch;
    batch.add("Name", bytesOf(labelPdf(3)));
    waitRendered(batch);
    const Uuid id = batch.files()[0].id;
    // Deletes the second page, page 2.
    batch.remove(id, batch.files()[0].labels()[1].page);
    EXPECT_EQ(pagesOf(batch.files()[0]), (std::vector<int> { 1, 3 }));
    batch.setLabel({ 62, 100 });
    waitRendered(batch);
    const BatchFile& file = batch.files()[0];
    // The new render keeps page 2 deleted, while pageCount still counts all 3 pages.
    EXPECT_EQ(pagesOf(file), (std::vector<int> { 1, 3 }));
    EXPECT_EQ(file.pageCount, 3);
    // A file with several pages titles each label "name · page".
    EXPECT_EQ(file.title(file.labels()[0]), "Name · 1");
    EXPECT_EQ(file.title(file.labels()[1]), "Name · 3");
    // The two labels shown keep distinct ids.
    EXPECT_NE(file.labels()[0].id, batch.files()[0].labels()[1].id);
}

TEST_F(BatchModelTest, DeletingAndLeavingOutPages)
{
    BatchModel batch;
    batch.add("Single", bytesOf(labelPdf(1)));
    batch.add("Triple", bytesOf(labelPdf(3)));
    waitRendered(batch);
    // Copies taken before the changes, so their labels and ids can be reused after the batch
    // changes.
    const BatchFile single = batch.files()[0];
    const BatchFile triple = batch.files()[1];
    EXPECT_EQ(single.title(single.labels()[0]), "Single") << "one page gives the bare name";

    // Toggling leaves the page out: it still shows but is not included. One of the four pages is
    // then unselected.
    batch.toggle(triple.labels()[0], triple.id);
    EXPECT_FALSE(batch.isIncluded(triple.labels()[0], batch.files()[1]));
    EXPECT_EQ(batch.files()[1].labels().size(), 3u) << "a left-out page still shows";
    EXPECT_EQ(batch.selectedCount(), 3);
    batch.toggle(triple.labels()[0], triple.id);
    EXPECT_EQ(batch.selectedCount(), 4) << "toggling twice includes the page again";

    int changes = 0;
    QObject::connect(&batch, &BatchModel::filesChanged, [&changes] { ++changes; });
    batch.remove(Uuid::random());
    batch.remove(Uuid::random(), 1);
    batch.toggle(single.labels()[0], Uuid::random());
    // Removing or toggling with an id the batch does not hold emits no filesChanged.
    EXPECT_EQ(changes, 0) << "unknown files change nothing";

    // Deleting the only page removes the whole file.
    batch.remove(single.id, 1);
    EXPECT_EQ(namesOf(batch), std::vector<std::string> { "Triple" }) << "deleting the only page removes the file";
    batch.remove(triple.id);
    EXPECT_TRUE(batch.files().empty());
}

TEST_F(BatchModelTest, SelectionSummary)
{
    RenderGate gate;
    BatchModel batch(nullptr, gate.renderer());
    // An empty batch has no summary.
    EXPECT_EQ(batch.selectionSummary(), std::nullopt);
    batch.add("Triple", bytesOf(labelPdf(3)));
    // While nothing has rendered yet, the summary reads "Preparing…".
    EXPECT_EQ(batch.selectionSummary(), "Preparing…");
    gate.open();
    waitRendered(batch);
    const BatchFile triple = batch.files()[0];
    for (const BatchLabel& label : triple.labels())
        batch.toggle(label, triple.id);
    // All three pages toggled off.
    EXPECT_EQ(batch.selectionSummary(), "0 of 3 pages selected");
    batch.toggle(triple.labels()[1], triple.id);
    batch.add("Pair", bytesOf(labelPdf(2)));
    // Pair is still held by the gate, so only the labels already shown are counted: 1 of 3.
    EXPECT_EQ(batch.selectionSummary(), "1 of 3 pages selected") << "labels shown while another file renders";
    waitRendered(batch);
    // Triple's 1 selected plus both Pair pages: 3 of the 5.
    EXPECT_EQ(batch.selectionSummary(), "3 of 5 pages selected");
    batch.clear();
    batch.add("One", bytesOf(labelPdf(1)));
    waitRendered(batch);
    // A single page takes the singular "page".
    EXPECT_EQ(batch.selectionSummary(), "1 of 1 page selected");
}

TEST_F(BatchModelTest, RenderOptionsAlwaysCropAndFollowTheBatch)
{
    // Trim is stored as false, yet the render options must crop anyway.
    Settings::setTrim(false);
    Settings::setDensity(12);
    Options app;
    app.names = { "MyPrinter" };
    setAppOptions(app);
    BatchModel batch;
    batch.setLabel({ 62, 100 });
    batch.setPhotos(true);
    // The profile reaches the batch only through syncFromSettings.
    Settings::setProfile(PrinterProfile::phomemo241);
    batch.syncFromSettings();
    const Options opts = batch.renderOptions();
    EXPECT_TRUE(opts.trim);
    EXPECT_EQ(opts.label, (LabelSize { 62, 100 }));
    // The fallback label is set to the batch's label as well.
    EXPECT_EQ(opts.fallbackLabel, (LabelSize { 62, 100 }));
    EXPECT_TRUE(opts.dither);
    EXPECT_EQ(opts.profile, PrinterProfile::phomemo241);
    EXPECT_EQ(opts.names, std::vector<std::string> { "MyPrinter" });
    // Density and printer names come from Settings and the app options, not from the batch.
    EXPECT_EQ(opts.density, 12);
}

TEST_F(BatchModelTest, ChangingLabelOrPhotosStoresAndRendersOnlyRealChanges)
{
    const std::string settingsFile = SettingsStore::path();
    BatchModel batch;
    batch.add("Doc", bytesOf(labelPdf(1)));
    waitRendered(batch);
    batch.setLabel({ 62, 100 });
    batch.setPhotos(true);
    waitRendered(batch);
    EXPECT_EQ(Settings::label(), (LabelSize { 62, 100 }));
    EXPECT_TRUE(Settings::dither());
    // The first render plus one each for the label and photos changes.
    EXPECT_EQ(batch.files()[0].renderID, 3);

    // The settings bytes before the same values are set again.
    const std::vector<std::uint8_t> stored = readFileBytes(settingsFile);
    StderrCapture log;
    batch.setLabel({ 62, 100 });
    batch.setPhotos(true);
    EXPECT_FALSE(batch.isRendering());
    // Setting equal values starts no render and keeps the render ID at 3.
    EXPECT_EQ(batch.files()[0].renderID, 3);
    processFor(std::chrono::milliseconds(50));
    EXPECT_EQ(readFileBytes(settingsFile), stored);
    // No render was logged, and the settings file was not rewritten.
    EXPECT_EQ(occurrences(log.finish(), "Print: rendered"), 0);
}

TEST_F(BatchModelTest, SyncTakesOverEachChangedSettingAndRendersOncePerChange)
{
    struct Row {
        const char* what;
        std::function<void()> change;
        int renders;
    };
    // The expected render count is one per setting that changed, so "all three" makes three.
    const Row rows[] = {
        { "nothing", [] {}, 0 },
        { "label",
            [] {
                Settings::setLabel({ 40, 30 });
            },
            1 },
        { "photos", [] { Settings::setDither(true); }, 1 },
        { "profile", [] { Settings::setProfile(PrinterProfile::phomemo520); }, 1 },
        { "all three",
            [] {
                Settings::setLabel({ 100, 150 });
                Settings::setDither(false);
                Settings::setProfile(PrinterProfile::munbyn);
            },
            3 },
    };
    BatchModel batch;
    batch.add("Doc", bytesOf(labelPdf(1)));
    waitRendered(batch);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int before = batch.files()[0].renderID;
        row.change();
        batch.syncFromSettings();
        // renderID rises by exactly the number of renders the change started.
        EXPECT_EQ(batch.files()[0].renderID - before, row.renders);
        EXPECT_EQ(batch.label(), Settings::label());
        EXPECT_EQ(batch.photos(), Settings::dither());
        EXPECT_EQ(batch.renderOptions().profile, Settings::profile());
        // Waits so that the next row starts from an idle batch.
        waitRendered(batch);
    }
}

TEST_F(BatchModelTest, ClearEmptiesTheBatchAndKeepsItsSettings)
{
    RenderGate gate;
    BatchModel batch(nullptr, gate.renderer());
    batch.setLabel({ 62, 100 });
    batch.setPhotos(true);
    batch.setCopies(3);
    batch.setInterrupted(true);
    batch.setPrintWhenReady(true);
    batch.add("Doc", bytesOf(labelPdf(1)));
    // A render is under way when clear is called.
    ASSERT_TRUE(processUntil([&] { return gate.started() == 1; }));
    std::vector<std::string> order;
    // Records the order of the three signals clear emits.
    for (auto [signal, name] : { std::pair { &BatchModel::filesChanged, "files" },
             { &BatchModel::copiesChanged, "copies" }, { &BatchModel::interruptedChanged, "interrupted" } })
        QObject::connect(&batch, signal, [&order, name = std::string(name)] { order.push_back(name); });
    batch.clear();
    EXPECT_EQ(order, (std::vector<std::string> { "files", "copies", "interrupted" }));
    EXPECT_TRUE(batch.files().empty());
    EXPECT_EQ(batch.copies(), 1);
    EXPECT_FALSE(batch.interrupted());
    // clear also resets copies, interrupted and printWhenReady.
    EXPECT_FALSE(batch.printWhenReady());
    // The label size and photos survive the clear.
    EXPECT_EQ(batch.label(), (LabelSize { 62, 100 }));
    EXPECT_TRUE(batch.photos());
    gate.open();
    // Opening the gate lets the dropped render finish; its result must not bring the file back.
    processFor(std::chrono::milliseconds(100));
    jobQueue().sync([] {});
    EXPECT_TRUE(batch.files().empty()) << "the render under way is dropped";
}

TEST_F(BatchModelTest, TheTestLabelIsRenderedAtTheBatchsLabel)
{
    BatchModel batch;
    batch.setLabel({ 50, 30 });
    // The test label becomes a file named "Test label" and is rendered at the batch's 50x30 label.
    batch.addTestLabel();
    waitRendered(batch);
    ASSERT_EQ(namesOf(batch), std::vector<std::string> { "Test label" });
    ASSERT_EQ(batch.files()[0].labels().size(), 1u);
    // The test label's preview has the 50x30 label's shape.
    EXPECT_TRUE(shapedLike(batch.files()[0].labels()[0], { 50, 30 }));
}

} // namespace
} // namespace dotwren::test
