#include "app/models/BatchModel.h"
#include "app/models/LabelPreview.h"
#include "core/base/FileBytes.h"
#include "core/render/Renderer.h"
#include "core/settings/Options.h"
#include "tests/support/BatchRendered.h"
#include "tests/support/Gzipped.h"
#include "tests/support/JobClient.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PngFile.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A black box on white, 48 x 32 pixels.
QImage boxImage()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).fillRect(8, 8, 24, 12, Qt::black);
    return image;
}

// Qt reads GIF but does not write it. Eight-bit codes with a clear code before the code table grows
// past them need no compression: each pixel is its own code, black 0 and white 1.
Bytes gifOf(const QImage& image)
{
    const auto word = [](Bytes& out, int value) {
        out.insert(out.end(), { std::uint8_t(value), std::uint8_t(value >> 8) });
    };
    Bytes gif { 'G', 'I', 'F', '8', '9', 'a' };
    word(gif, image.width());
    word(gif, image.height());
    gif.insert(gif.end(), { 0xF6, 0, 0 }); // a table of 128 colours
    for (int colour = 0; colour < 128; ++colour)
        gif.insert(gif.end(), 3, colour == 0 ? 0 : 0xFF);
    gif.push_back(0x2C);
    word(gif, 0);
    word(gif, 0);
    word(gif, image.width());
    word(gif, image.height());
    gif.insert(gif.end(), { 0, 7 });
    const std::uint8_t clear = 128;
    const std::uint8_t end = 129;
    Bytes codes;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (codes.size() % 100 == 0)
                codes.push_back(clear);
            codes.push_back(qGray(image.pixel(x, y)) < 128 ? 0 : 1);
        }
    codes.push_back(end);
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t size = std::min<size_t>(255, codes.size() - at);
        gif.push_back(std::uint8_t(size));
        gif.insert(gif.end(), codes.begin() + long(at), codes.begin() + long(at + size));
    }
    gif.insert(gif.end(), { 0, 0x3B });
    return gif;
}

const std::string svgWithText
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"80\">"
      "<text x=\"10\" y=\"60\" font-size=\"48\" font-family=\"sans-serif\">Label</text></svg>";

struct Format {
    const char* name; // also the file's extension
    Bytes bytes;
};

// Every image type the desktop file offers, an SVG drawing with text among them.
std::vector<Format> everyFormat()
{
    const QImage image = boxImage();
    std::vector<Format> formats;
    for (const char* name : { "png", "jpeg", "bmp", "ico", "pbm", "pgm", "ppm", "xbm", "xpm" })
        formats.push_back({ name, encodeImage(image, name) });
    formats.push_back({ "gif", gifOf(image) });
    formats.push_back({ "svg", Bytes(svgWithText.begin(), svgWithText.end()) });
    formats.push_back({ "svgz", gzipped(svgWithText) });
    return formats;
}

long inkOf(const MonoBitmap& label) { return std::count(label.pixels.begin(), label.pixels.end(), 0x00); }

// Each format prints in the command line, through the headless job server and in the print window,
// and each gives the label this process renders with its options: an SVG's text too, where no
// display is.
TEST(ImageFormatsTest, EveryOfferedImageFormatPrintsInEveryFrontEnd)
{
    const std::string folder = makeTempDir("formats");
    const std::string jobs = makeTempDir("jobs");
    ServeProcess serve(DOTWREN_BINARY, { "serve", "--headless", "--dry-run-dir", jobs, "--port", "0" });
    const std::uint16_t port = serve.waitForListeningPort();
    ASSERT_NE(port, 0) << serve.log();
    const Options opts = Options::fromSettings();
    int job = 0;
    for (const Format& format : everyFormat()) {
        SCOPED_TRACE(format.name);
        const std::string file = folder + "/image." + format.name;
        writeFileBytes(file, format.bytes);
        const std::vector<MonoBitmap> expected = renderDocument(format.bytes, opts);
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_GT(inkOf(expected.front()), 200);

        const std::string preview = folder + "/" + format.name + ".png";
        const ProgramRun run
            = runDotwren({ "print", file, "--dry-run", folder + "/" + format.name + ".tspl", "--preview", preview });
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readPNG(preview), expected.front());

        sendJob(port, format.bytes);
        const std::string saved = "Job " + std::to_string(++job) + ": 1 page(s) saved in " + jobs;
        ASSERT_TRUE(serve.waitForLogLine(saved, 120000)) << serve.log();
        EXPECT_EQ(readPNG(jobs + "/job-" + std::to_string(job) + ".png"), expected.front());

        // The print window fits every file onto its label size.
        BatchModel batch;
        batch.add({ QUrl::fromLocalFile(QString::fromStdString(file)) });
        ASSERT_TRUE(waitUntilRendered(batch));
        ASSERT_EQ(batch.files().size(), 1u);
        ASSERT_EQ(batch.files()[0].labels().size(), 1u);
        const QImage& tile = batch.files()[0].labels()[0].image;
        EXPECT_EQ(tile, labelPreview(renderDocument(format.bytes, batch.renderOptions()).front(), tile.size()));
    }
    EXPECT_EQ(serve.waitForExit(0), -1) << "the server is still up";
}

} // namespace
} // namespace dotwren::test
