/*
 * Runs the simulated build of the program as a child process and checks what its simulated
 * printers received against what the library renders and encodes in this process for the same
 * options. SimulatedRun points the child at a fresh temporary folder through an environment
 * variable before launching it. It then reads back each printer's numbered PNG files, and the
 * tests read its raw byte file directly. printedForm pads an expected bitmap to whole bytes so
 * that it compares equal to those PNGs. Each test builds its own Options from settings and applies
 * by hand the flags it passed on the command line, so expected and received output come from the
 * same settings.
 */
#include "core/base/FileBytes.h"
#include "core/base/UserError.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Renderer.h"
#include "core/settings/Options.h"
#include "core/settings/PrinterProfile.h"
#include "tests/support/JoinedJobs.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PngFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

namespace dotwren::test {
namespace {

using Args = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// DOTWREN_SOURCE_DIR is a string literal macro, so the full path is joined by literal
// concatenation at compile time.
const std::string shippingLabel = DOTWREN_SOURCE_DIR "/examples/shipping-label-4x6.pdf";

// Runs the program with its simulated printers; what they received is left in out.
struct SimulatedRun {
    // Exit status and captured standard output and error of the child. It is default-constructed,
    // then assigned in the constructor body once the environment is set.
    ProgramRun run;
    // A fresh temporary folder that the child is told to write into; labels() and the .bin reads
    // in the tests look here.
    std::string out;

    explicit SimulatedRun(const Args& args)
        : out(makeTempDir("received"))
    {
        // Set before runProgram so that the launched program can see it.
        qputenv("DOTWREN_SIM_OUT", QByteArray::fromStdString(out));
        run = runProgram(DOTWREN_SIMULATED_BINARY, args);
    }

    // Reads <printer>-1.png, <printer>-2.png and so on in order, and stops at the first missing
    // number, so a gap hides every later file. No files at all gives an empty vector.
    std::vector<MonoBitmap> labels(const std::string& printer) const
    {
        std::vector<MonoBitmap> labels;
        for (int n = 1; std::filesystem::exists(out + "/" + printer + "-" + std::to_string(n) + ".png"); ++n)
            labels.push_back(readPNG(out + "/" + printer + "-" + std::to_string(n) + ".png"));
        return labels;
    }

    // Matches a whole log message: the text must follow the "] " that ends a log line's prefix and
    // be followed by the newline. A line where the text is only the start of a longer message does
    // not count.
    bool logged(const std::string& text) const { return run.err.find("] " + text + "\n") != std::string::npos; }
};

// Writes the bytes under a folder from makeTempDir and returns the full path, ready to pass as a
// command-line argument.
std::string fileWith(const Bytes& bytes, const std::string& name)
{
    const std::string path = makeTempDir("documents") + "/" + name;
    writeFileBytes(path, bytes);
    return path;
}

// What a printer prints of a label: its raster is whole bytes wide, and the dots beyond the label are white.
MonoBitmap printedForm(const MonoBitmap& label)
{
    // Rounds the width up to a multiple of 8: for 813 dots, (813 + 7) / 8 * 8 = 820 / 8 * 8 = 102
    // * 8 = 816.
    const int width = (label.width + 7) / 8 * 8;
    // Filled with 0xFF, the white the padding must show; each row's real dots then overwrite its
    // left part.
    MonoBitmap printed { width, label.height, std::vector<std::uint8_t>(size_t(width) * label.height, 0xFF) };
    for (int y = 0; y < label.height; ++y)
        std::copy_n(label.pixels.begin() + y * label.width, label.width, printed.pixels.begin() + y * width);
    return printed;
}

TEST(SimulatedPrintTest, PrintSendsTheRenderedLabelToTheMunbyn)
{
    const SimulatedRun sim({ "print", shippingLabel, "--copies", "2" });
    ASSERT_EQ(sim.run.status, 0) << sim.run.err;
    EXPECT_TRUE(sim.logged("Connected to ITPP130B-5C2E")) << sim.run.err;
    // Copies multiply labels, not pages: --copies 2 gives two identical PNGs while the log still
    // counts 1 page.
    EXPECT_TRUE(sim.logged("Done: 1 page(s)")) << sim.run.err;
    // Printing writes nothing to standard output; all its messages go to standard error.
    EXPECT_EQ(sim.run.out, "");

    Options opts = Options::fromSettings();
    opts.copies = 2;
    const std::vector<MonoBitmap> rendered = renderDocument(readFileBytes(shippingLabel), opts);
    ASSERT_EQ(rendered.size(), 1u);
    EXPECT_EQ(sim.labels("munbyn"), std::vector<MonoBitmap>(2, printedForm(rendered.front())));
    // The .bin file holds every byte the printer received, and is compared with the encoded jobs
    // joined end to end.
    EXPECT_EQ(readFileBytes(sim.out + "/munbyn.bin"), joinedJobs(tsplJobs(rendered, opts)));
}

TEST(SimulatedPrintTest, SeveralFilesAreOneJobOfAllTheirPages)
{
    const std::string pdf = fileWith(labelPdf(2), "two.pdf");
    // A black 400 x 300 image as a second file, so the job mixes the PDF's two pages with one
    // image page: 2 + 1 = 3 pages.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    const std::string png = fileWith(encodeImage(image), "black.png");

    const SimulatedRun sim({ "print", pdf, png, "--label", "50x40" });
    ASSERT_EQ(sim.run.status, 0) << sim.run.err;
    EXPECT_TRUE(sim.logged("Done: 3 page(s)")) << sim.run.err;

    Options opts = Options::fromSettings();
    opts.label = LabelSize { 50, 40 };
    std::vector<MonoBitmap> expected;
    for (const MonoBitmap& label : renderDocument(readFileBytes(pdf), opts))
        expected.push_back(printedForm(label));
    // The image gives one label, which comes after the PDF's pages because the files were given in
    // that order.
    expected.push_back(printedForm(renderDocument(readFileBytes(png), opts).front()));
    EXPECT_EQ(sim.labels("munbyn"), expected);
}

TEST(SimulatedPrintTest, PrintReachesThePhomemo)
{
    // --profile selects the other simulated printer, whose PNGs are read under its own prefix.
    const SimulatedRun sim({ "print", shippingLabel, "--profile", "phomemo-pm241bt" });
    ASSERT_EQ(sim.run.status, 0) << sim.run.err;
    EXPECT_TRUE(sim.logged("Connected to PM-241-BT_7D1A")) << sim.run.err;
    EXPECT_TRUE(sim.logged("Done: 1 page(s)")) << sim.run.err;

    Options opts = Options::fromSettings();
    opts.profile = PrinterProfile::phomemo241;
    const MonoBitmap rendered = renderDocument(readFileBytes(shippingLabel), opts).front();
    EXPECT_EQ(sim.labels("phomemo"), std::vector<MonoBitmap> { printedForm(rendered) });
}

TEST(SimulatedPrintTest, APrinterThatIsNotThereFailsTheRun)
{
    // A --name that matches no simulated device: the run exits with 1, writes nothing to standard
    // output, logs exactly one error line and produces no PNG.
    const SimulatedRun sim({ "print", shippingLabel, "--name", "ITPP130B-0000" });
    EXPECT_EQ(sim.run.status, 1);
    EXPECT_EQ(sim.run.out, "");
    EXPECT_TRUE(isOneLogLine(sim.run.err, "Error: " + UserError::printerNotFound.description())) << sim.run.err;
    EXPECT_TRUE(sim.labels("munbyn").empty());
}

TEST(SimulatedPrintTest, SelftestSendsTheSelfTestCommands)
{
    const SimulatedRun sim({ "selftest" });
    ASSERT_EQ(sim.run.status, 0) << sim.run.err;
    // selftest must send exactly these text commands and nothing else; no label is rendered.
    const std::string sent = "REFERENCE 0,0\nSELFTEST\n";
    EXPECT_EQ(readFileBytes(sim.out + "/munbyn.bin"), Bytes(sent.begin(), sent.end()));
    EXPECT_EQ(sim.run.out, "");
}

TEST(SimulatedPrintTest, TestPrintsTheTestLabel)
{
    const SimulatedRun sim({ "test", "--label", "62x100" });
    ASSERT_EQ(sim.run.status, 0) << sim.run.err;
    const std::vector<MonoBitmap> labels = sim.labels("munbyn");
    ASSERT_EQ(labels.size(), 1u);
    // The test expects 8 dots per millimetre, so 62 x 100 becomes 496 x 800 dots. 496 is already a
    // whole number of bytes, so no padding shows.
    EXPECT_EQ(labels.front().width, 62 * 8);
    EXPECT_EQ(labels.front().height, 100 * 8);
}

// Each line: the match arrow or a blank, the name, its proximity and its identifier in capitals. A
// name's control characters are written out, so that no name starts a line or colours the terminal.
TEST(SimulatedPrintTest, ScanListsTheDevicesOnStandardOutput)
{
    // Text form of the identifier derived from the paired device's classic address; the last check
    // looks for it in the scan output.
    const std::string phomemoID = PrinterProfile::classicID("DC:0D:30:12:7D:1A")->text();
    // The row expected for a device name full of control characters: backslash escapes appear in
    // place of those characters, so the name stays within its own line.
    const std::string forged
        = "  Tag\\r\\n[2026-03-01 14:05:09] Job 99: Done: forged \\x1b[31m\\u202e  Far, move closer  ";
    struct Row {
        Args args;
        std::vector<std::string> lines;
    };
    // The device that matches the filter, or the nearest one when there is no filter, comes first
    // with the arrow; the others follow behind a blank.
    const Row rows[] = {
        { { "scan" }, { "→ ITPP130B-5C2E  Very close  ", "  Kitchen Speaker  Far, move closer  ", forged } },
        { { "scan", "--name", "Kitchen" },
            { "→ Kitchen Speaker  Far, move closer  ", "  ITPP130B-5C2E  Very close  ", forged } },
        { { "scan", "--profile", "phomemo-pm241bt" }, { "→ PM-241-BT_7D1A  Paired with your computer  " } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.args));
        const SimulatedRun sim(row.args);
        ASSERT_EQ(sim.run.status, 0) << sim.run.err;
        // Output ends in a newline, so splitting gives one empty string after the last row; hence
        // the + 1 and the check on back().
        const QStringList lines = QString::fromStdString(sim.run.out).split('\n');
        ASSERT_EQ(lines.size(), row.lines.size() + 1) << sim.run.out;
        EXPECT_EQ(lines.back(), "");
        for (size_t i = 0; i < row.lines.size(); ++i) {
            const std::string line = lines[i].toStdString();
            // Whatever follows the expected prefix must be a UUID. std::min keeps substr from
            // throwing when the line is shorter than the prefix; the id is then empty and fails
            // the parse.
            const std::string id = line.substr(std::min(line.size(), row.lines[i].size()));
            EXPECT_EQ(line.substr(0, row.lines[i].size()), row.lines[i]);
            ASSERT_TRUE(Uuid::parse(id)) << line;
            // Printing the parsed UUID back must give the same id, so the listing uses the form
            // text() produces.
            EXPECT_EQ(id, Uuid::parse(id)->text());
        }
    }
    // A separate run checks that the paired device's own id appears, since the row loop only
    // proves that some valid UUID follows each name.
    EXPECT_NE(SimulatedRun({ "scan", "--profile", "phomemo-pm241bt" }).run.out.find(phomemoID), std::string::npos);
}

TEST(SimulatedPrintTest, ScanWithoutPairedPhomemoSaysHowToPair)
{
    // A profile with no paired device: the scan still succeeds, prints nothing to standard output
    // and logs one line with pairing advice.
    const SimulatedRun sim({ "scan", "--profile", "phomemo-d520bt" });
    EXPECT_EQ(sim.run.status, 0);
    EXPECT_EQ(sim.run.out, "");
    EXPECT_TRUE(isOneLogLine(sim.run.err, "No paired Phomemo printers found. Pair in Settings > Bluetooth first."))
        << sim.run.err;
}

} // namespace
} // namespace dotwren::test
