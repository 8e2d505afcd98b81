/*
 * Tests RenderChild, which renders a document in a separate process and streams its labels back,
 * against what this process computes itself. Labels are compared with renderDocument's and errors
 * with loadPages', while hostile documents, scripted children that answer nonsense, and time
 * limits check that a misbehaving child is refused. After each case the test checks that no child
 * process remains, by reading the kernel's per-thread children lists. RenderChild::setLimits and
 * RenderChild::setProgram change settings that the following childError calls then use.
 */
#include "core/render/RenderChild.h"

#include "core/base/UserError.h"
#include "core/render/Pages.h"
#include "core/render/Renderer.h"
#include "tests/support/HostileDocuments.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/PdfFixtures.h"

#include <QImage>

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace dotwren {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The processes this one started and has not yet waited for.
std::vector<std::string> childrenOfThisProcess()
{
    // Each thread of this process has its own children file, so the lists of all of them are
    // gathered; the ids are read as whitespace-separated words.
    std::vector<std::string> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        std::string child;
        while (list >> child)
            children.push_back(child);
    }
    return children;
}

size_t threadsOfThisProcess()
{
    // /proc/self/task has one entry per thread, so the count of its entries is the number of
    // threads.
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/task"), {}));
}

std::vector<MonoBitmap> allLabels(RenderChild& child)
{
    // Reads exactly count() labels, in order, by calling next() once per label.
    std::vector<MonoBitmap> labels;
    for (size_t n = 0; n < child.count(); ++n)
        labels.push_back(child.next());
    return labels;
}

// The error rendering the whole document in a child throws; none when it renders.
std::optional<UserError> childError(const Bytes& document, const Options& opts = Options())
{
    // Construction may throw as well as next(), so both sit in the try; the child is destroyed
    // when the try block ends, whichever way it ends.
    try {
        RenderChild child(document, opts);
        allLabels(child);
    } catch (const UserError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(RenderChildTest, LabelsAreThoseThisProcessRendersWithTheSameOptions)
{
    struct Row {
        const char* what;
        Bytes document;
        Options opts;
        std::optional<std::vector<size_t>> pages;
    };
    Options forced;
    forced.label = LabelSize { 50.5, 30.25 };
    forced.trim = false;
    forced.threshold = 90;
    Options photo;
    photo.dither = true;
    photo.autoRotate = false;
    photo.profile = PrinterProfile::phomemo241;
    photo.fallbackLabel = LabelSize { 40, 60 };
    // A coloured diagonal line over white: x * height / width maps x from 0 to 299 onto rows 0 to
    // 169, so the image has content to dither and turn.
    QImage image(300, 170, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < image.width(); ++x)
        image.setPixel(x, x * image.height() / image.width(), qRgb(x % 256, 60, 200));
    const Row rows[] = {
        { "every page of a PDF", test::labelPdf(3), Options(), std::nullopt },
        { "a forced label and threshold", test::labelPdf(2), forced, std::nullopt },
        { "chosen pages in their order", test::labelPdf(4), Options(), std::vector<size_t> { 3, 0, 3 } },
        { "an A4 page turned and dithered onto a Phomemo label", test::a4Pdf(1), photo, std::nullopt },
        { "an image", test::encodeImage(image), photo, std::nullopt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<MonoBitmap> expected = renderDocument(row.document, row.opts);
        // The pages are indices into the in-process result; { 3, 0, 3 } repeats page 3, so the
        // child must return duplicates in the order they were asked for.
        if (row.pages) {
            std::vector<MonoBitmap> chosen;
            for (size_t page : *row.pages)
                chosen.push_back(expected[page]);
            expected = chosen;
        }
        RenderChild child(row.document, row.opts, row.pages);
        ASSERT_EQ(child.count(), expected.size());
        const std::vector<MonoBitmap> labels = allLabels(child);
        for (size_t n = 0; n < labels.size(); ++n)
            EXPECT_TRUE(labels[n] == expected[n]) << "label " << n;
    }
}

TEST(RenderChildTest, ErrorsOfLoadingArriveAsThisProcessWouldThrowThem)
{
    const std::string postScript = "%!PS-Adobe-3.0\n";
    const Bytes unknown(300, 'x');
    const Bytes cases[]
        = { unknown, Bytes(postScript.begin(), postScript.end()), test::makePDF({}), test::makePasswordPDF(), Bytes() };
    for (const Bytes& document : cases) {
        std::string expected;
        try {
            loadPages(document);
        } catch (const UserError& error) {
            expected = error.description();
        }
        // Guards the premise: every case must fail here too, or there is no error to compare the
        // child's with.
        ASSERT_FALSE(expected.empty());
        SCOPED_TRACE(expected);
        const std::optional<UserError> error = childError(document);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), expected);
        EXPECT_EQ(error->recovery,
            Recovery(expected.starts_with(UserError::needsSetup.title) ? Recovery::runSetup : Recovery::none));
        EXPECT_THROW(RenderChild::pageCount(document), UserError);
    }
    // Page index 2 on a two-page document is out of range and must throw at construction.
    EXPECT_THROW(RenderChild(test::labelPdf(2), Options(), std::vector<size_t> { 0, 2 }), UserError);
    EXPECT_EQ(RenderChild::pageCount(test::labelPdf(5)), 5u);
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

TEST(RenderChildTest, HostileDocumentsAreRefusedAndTheirChildrenStopped)
{
    // A short processor budget keeps the slow ones short; memory is at its standard limit.
    RenderLimits limits;
    // The other limits keep their default values.
    limits.cpuPerPage = std::chrono::seconds(2);
    RenderChild::setLimits(limits);
    for (const test::HostileDocument& hostile : test::hostileDocuments()) {
        SCOPED_TRACE(hostile.what);
        const std::optional<UserError> error = childError(hostile.bytes);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->title, UserError::unreadable.title);
        EXPECT_NE(error->details.value_or("").find("too large"), std::string::npos) << error->description();
        EXPECT_TRUE(childrenOfThisProcess().empty());
    }
}

TEST(RenderChildTest, AChildThatKeepsItsReaderWaitingIsStoppedAtTheTimeLimit)
{
    RenderLimits limits;
    // With an hour of processor time, only the one-second wall-clock limit can stop the child;
    // only the row with that name is run.
    limits.cpuPerPage = std::chrono::hours(1);
    limits.wallPerDocument = std::chrono::seconds(1);
    RenderChild::setLimits(limits);
    for (const test::HostileDocument& hostile : test::hostileDocuments())
        if (hostile.what == "an image drawn a hundred times") {
            const std::optional<UserError> error = childError(hostile.bytes);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->description(), pastRenderLimits("it takes longer than 1 s to render").description());
        }
    // Checked outside the loop, so it also holds when no row matched.
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

// A child taken over by a document could answer anything: what it says is checked before it is believed.
TEST(RenderChildTest, AChildThatAnswersNonsenseIsStoppedAndTheDocumentRefused)
{
    struct Row {
        const char* what;
        std::string answer; // printf's format for the answers, then what the child does
    };
    // A count of one, little-endian as on every machine this builds for.
    const std::string one = "C\\001\\000\\000\\000\\000\\000\\000\\000";
    const Row rows[] = {
        { "a label of two billion squared dots", one + "L\\377\\377\\377\\177\\377\\377\\377\\177' >&4; sleep 60" },
        { "a label of no width", one + "L\\000\\000\\000\\000\\001\\000\\000\\000' >&4; sleep 60" },
        { "an error text past its bound", "E\\000\\001\\377\\377\\377\\377' >&4; sleep 60" },
        { "an answer of an unknown kind", "X' >&4; sleep 60" },
        { "a count and then its end", one + "' >&4" },
        { "nothing at all", "' >&4; kill -SEGV $$" },
    };
    // A folder per process id keeps test runs that happen at the same time apart.
    const std::string folder = std::filesystem::temp_directory_path() / ("render-child-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/dotwren-render";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row's text closes printf's quoted format, so whatever follows the quote runs as
        // shell commands; the program is rewritten for each row.
        std::ofstream(program) << "#!/bin/sh\nprintf '" << row.answer << "\n";
        // owner_all gives the owner execute permission, so the script can be started as the child
        // program.
        std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        RenderChild::setProgram(program);
        const std::optional<UserError> error = childError(test::labelPdf(1));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->title, UserError::unreadable.title);
        // Every kind of malformed answer must end in the same "too large or too complex" details.
        EXPECT_NE(error->details.value_or("").find("too large or too complex"), std::string::npos)
            << error->description();
        EXPECT_TRUE(childrenOfThisProcess().empty());
    }
    RenderChild::setProgram(folder + "/missing");
    const std::optional<UserError> missing = childError(test::labelPdf(1));
    ASSERT_TRUE(missing);
    // When the program cannot be started, the details name its path followed by the system's error
    // text.
    EXPECT_EQ(missing->description(),
        UserError::unreadable.withDetails("Cannot start " + folder + "/missing: No such file or directory")
            .description());
    std::filesystem::remove_all(folder);
}

TEST(RenderChildTest, AStreamRendersInOneChildWithoutAThreadHereAndClosingItEarlyStopsTheChild)
{
    // Thirty pages, so the child still has labels to send after one next().
    const Bytes pdf = test::labelPdf(30);
    const size_t threads = threadsOfThisProcess();
    {
        RenderChild child(pdf, Options());
        EXPECT_EQ(childrenOfThisProcess().size(), 1u);
        // The thread count is unchanged, so reading the stream started no thread in this process.
        EXPECT_EQ(threadsOfThisProcess(), threads);
        EXPECT_EQ(child.count(), 30u);
        child.next();
    }
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

TEST(RenderChildTest, TheTitleIsReadInAChildAndAnUnreadableOneIsEmpty)
{
    EXPECT_EQ(RenderChild::title(test::labelPdf(1, "Packing slip")), "Packing slip");
    // A document without a title gives an empty string, not an error.
    EXPECT_EQ(RenderChild::title(test::labelPdf(1)), "");
    RenderLimits limits;
    // A zero wall-clock limit stops the child at once; title then returns an empty string rather
    // than throwing.
    limits.wallPerDocument = std::chrono::milliseconds(0);
    RenderChild::setLimits(limits);
    EXPECT_EQ(RenderChild::title(test::labelPdf(1, "Packing slip")), "");
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

} // namespace
} // namespace dotwren
