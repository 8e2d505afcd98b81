// Encoding cost of one 4x6 inch label (813 x 1219 dots) as TSPL and as a Phomemo job in both forms.
#include "core/encode/TsplEncoder.h"
#include "core/settings/Options.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace dotwren;

namespace {

// 813 x 1219 dots is 4 x 6 inches at about 203 dots per inch.
constexpr int labelWidth = 813;
constexpr int labelHeight = 1219;
constexpr int rounds = 200;

// Blackens a rectangle (0x00 on the 0xFF background), clipped at the bottom and right edges so
// that boxes running past the label stay inside; left and top must already lie within the bitmap.
void blackBox(MonoBitmap& bitmap, int left, int top, int width, int height)
{
    for (int y = top; y < std::min(top + height, bitmap.height); ++y)
        std::fill_n(bitmap.pixels.begin() + y * bitmap.width + left, std::min(width, bitmap.width - left), 0x00);
}

// A shipping label's mix: white margins, lines of text-like glyphs, a frame and a barcode.
MonoBitmap shippingLabel()
{
    MonoBitmap bitmap { labelWidth, labelHeight, std::vector<std::uint8_t>(labelWidth * labelHeight, 0xFF) };
    // A fixed seed draws the same label on every run, so timings can be compared between runs.
    std::mt19937 random(3);
    blackBox(bitmap, 16, 16, labelWidth - 32, 4);
    blackBox(bitmap, 16, labelHeight - 20, labelWidth - 32, 4);
    for (int line = 0; line < 24; ++line) {
        for (int x = 40; x < labelWidth - 60; x += 14) {
            for (int stroke = 0; stroke < 4; ++stroke)
                blackBox(bitmap, x + static_cast<int>(random() % 10), 60 + line * 34 + static_cast<int>(random() % 20),
                    2 + static_cast<int>(random() % 3), 3 + static_cast<int>(random() % 8));
        }
    }
    // Barcode bars 2 to 9 dots wide with gaps of 2 to 9 dots, filling rows 900 to 1139.
    for (int x = 60; x < labelWidth - 60;) {
        const int bar = 2 + static_cast<int>(random() % 8);
        blackBox(bitmap, x, 900, bar, 240);
        x += bar + 2 + static_cast<int>(random() % 8);
    }
    return bitmap;
}

void measure(const char* name, const MonoBitmap& label, const Options& opts, std::optional<bool> segmented)
{
    std::vector<double> micros;
    std::size_t jobBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        jobBytes = tsplJob(label, opts, 1, segmented).size();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    const double median = micros[micros.size() / 2];
    // Rows padded to whole bytes: (813 + 7) / 8 = 102 bytes times 1219 rows is 124,338 bytes;
    // bytes per microsecond equal MB/s, so dividing by the median in µs gives the rate.
    const double rasterBytes = double((labelWidth + 7) / 8) * labelHeight;
    std::printf("%-22s %9.1f µs median %9.1f µs best %8zu job bytes %8.1f MB/s raster\n", name, median, micros.front(),
        jobBytes, rasterBytes / median);
}

} // namespace

int main()
{
    const MonoBitmap label = shippingLabel();
    std::printf("4x6 label, %d x %d dots, %d raster bytes, %d rounds each\n", labelWidth, labelHeight,
        (labelWidth + 7) / 8 * labelHeight, rounds);
    Options tspl;
    Options phomemo;
    phomemo.profile = PrinterProfile::phomemo241;
    // TSPL passes no segmented choice; the two Phomemo runs differ only in setting it to false or
    // true.
    measure("TSPL", label, tspl, std::nullopt);
    measure("Phomemo one block", label, phomemo, false);
    measure("Phomemo segmented", label, phomemo, true);
    return 0;
}
