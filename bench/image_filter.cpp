// Draws three images onto a 100 x 150 mm label through the real page rendering, once with cairo's
// BEST resampling filter and once with GOOD, and prints the CPU time each took and how many dots
// differ: a 35-megapixel photo, dithered, and, at the fixed threshold, small text and barcodes on an
// A4 page scanned at 300 dpi and on a 4x6 in label made at 300 dpi. The labels are written as PNGs,
// with enlarged crops of both filters side by side, into the folder given (image-filter beside the
// program by default), to judge by eye. Asserts nothing.
#include "core/encode/Preview.h"
#include "core/render/Renderer.h"

#include <QImage>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace dotwren;
namespace fs = std::filesystem;

namespace {

// An image drawn the way the program draws one, with the filter chosen.
class FilteredImage : public PageSource {
public:
    FilteredImage(const QImage& image, cairo_filter_t filter)
        : m_image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied))
        , m_filter(filter)
    {
    }

    PageSize size() const override { return { double(m_image.width()), double(m_image.height()) }; }
    double dotsPerUnit() const override { return 1; }

    void draw(cairo_t* context) const override
    {
        cairo_surface_t* surface = cairo_image_surface_create_for_data(const_cast<uchar*>(m_image.constBits()),
            CAIRO_FORMAT_ARGB32, m_image.width(), m_image.height(), m_image.bytesPerLine());
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_pattern_set_filter(pattern, m_filter);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_save(context);
        cairo_translate(context, 0, m_image.height());
        cairo_scale(context, 1, -1);
        cairo_set_source(context, pattern);
        cairo_rectangle(context, 0, 0, m_image.width(), m_image.height());
        cairo_fill(context);
        cairo_restore(context);
        cairo_pattern_destroy(pattern);
        cairo_surface_destroy(surface);
    }

private:
    QImage m_image;
    cairo_filter_t m_filter;
};

// A landscape photo: sky, sun, hills, a fence of thin posts, a striped awning, fine grain and
// leaves: smooth shading beside detail finer than a printer dot, where filters differ.
QImage photo()
{
    const int width = 7000;
    const int height = 5000;
    QImage image(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0, 9);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double horizon = height * (0.55 + 0.05 * std::sin(x / 700.0) + 0.02 * std::sin(x / 97.0));
            double value;
            if (y < horizon) {
                value = 120 + 110 * double(y) / horizon; // sky, lighter towards the horizon
                const double sun = std::hypot(x - 5200.0, y - 1200.0);
                if (sun < 450)
                    value = 250;
                else if (sun < 700)
                    value = std::max(value, 250 - (sun - 450) / 2);
            } else {
                // grass with leaves: a fine irregular texture
                value = 70 + 40 * std::sin(x / 3.1 + std::sin(y / 5.3) * 2) * std::cos(y / 4.7);
            }
            // the fence: posts 6 px wide every 40 px, rails
            if (y > horizon - 600 && y < horizon + 400 && x % 40 < 6)
                value = 35;
            if ((std::abs(y - (horizon - 450)) < 5 || std::abs(y - (horizon - 150)) < 5) && x < 5000)
                value = 45;
            // an awning with stripes 3 px wide
            if (x > 500 && x < 2500 && y > 300 && y < 1300 && (x + y / 2) % 6 < 3)
                value = 60;
            value += grain(random);
            const int grey = std::clamp(int(value), 0, 255);
            row[x] = qRgb(std::clamp(grey + 10, 0, 255), grey, std::clamp(grey - 15, 0, 255));
        }
    }
    return image;
}

void showText(cairo_t* cr, double x, double y, double points, const std::string& line)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, points);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
}

// A page of that size in points at 300 dpi, as a scanner or a carrier's label service writes it:
// lines of text from 5 to 12 points and barcodes whose narrowest bars are one to three pixels wide.
QImage scannedText(double widthPoints, double heightPoints)
{
    const double dpi = 300;
    const int width = int(widthPoints / 72 * dpi + 0.5);
    const int height = int(heightPoints / 72 * dpi + 0.5);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, dpi / 72, dpi / 72);
    cairo_set_source_rgb(cr, 0, 0, 0);
    // A frame round the page, so that trimming keeps the page's own scale.
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, 20, 20, widthPoints - 40, heightPoints - 40);
    cairo_stroke(cr);
    // A label has room for shorter lines, the smaller sizes and lower barcodes.
    const bool label = widthPoints < 400;
    const std::vector<double> sizes
        = label ? std::vector<double> { 5, 6, 7, 8 } : std::vector<double> { 5, 6, 7, 8, 9, 10, 12 };
    const std::string text = label ? "SHIP TO ADA LOVELACE, 1Z999AA10123456784"
                                   : "SHIP TO ADA LOVELACE, 12 Analytical Engine Row, 1Z999AA10123456784";
    const double barHeight = label ? 30 : 60;
    double y = 60;
    for (const double points : sizes) {
        for (int line = 0; line < 3; ++line) {
            showText(cr, 40, y, points, std::to_string(int(points)) + " pt: " + text);
            y += points * 1.4;
        }
        y += 10;
    }
    std::mt19937 random(3);
    for (const double narrow : { 1.0, 2.0, 3.0 }) {
        const double bar = narrow * 72 / dpi;
        for (double x = 40; x < widthPoints - 60;) {
            const double width = bar * (1 + random() % 3);
            cairo_rectangle(cr, x, y, width, barHeight);
            x += width + bar * (1 + random() % 3);
        }
        cairo_fill(cr);
        y += barHeight + 20;
    }
    cairo_destroy(cr);
    QImage image(cairo_image_surface_get_data(surface), width, height, cairo_image_surface_get_stride(surface),
        QImage::Format_RGB32);
    QImage copy = image.copy();
    cairo_surface_destroy(surface);
    return copy;
}

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

MonoBitmap renderTimed(const QImage& image, cairo_filter_t filter, const Options& opts, double& seconds)
{
    const FilteredImage page(image, filter);
    const double start = cpuSeconds();
    MonoBitmap label = renderPage(page, opts);
    seconds = cpuSeconds() - start;
    return label;
}

// The two labels' region side by side, each dot drawn as a square of `zoom` pixels, BEST on the left.
QImage sideBySide(const MonoBitmap& best, const MonoBitmap& good, QRect region, int zoom)
{
    const int gap = 8;
    QImage image(region.width() * zoom * 2 + gap, region.height() * zoom, QImage::Format_Grayscale8);
    image.fill(128);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool right = x >= region.width() * zoom + gap;
            if (!right && x >= region.width() * zoom)
                continue;
            const MonoBitmap& label = right ? good : best;
            const int dotX = region.x() + (right ? x - region.width() * zoom - gap : x) / zoom;
            const int dotY = region.y() + y / zoom;
            image.scanLine(y)[x] = label.pixels[size_t(dotY) * label.width + dotX];
        }
    return image;
}

size_t differingDots(const MonoBitmap& one, const MonoBitmap& other)
{
    size_t count = 0;
    for (size_t index = 0; index < one.pixels.size(); ++index)
        count += one.pixels[index] != other.pixels[index];
    return count;
}

struct Crop {
    const char* name;
    QRect dots;
};

void compare(
    const char* name, const QImage& image, const Options& opts, std::vector<Crop> crops, const fs::path& folder)
{
    double bestSeconds = 0;
    double goodSeconds = 0;
    const MonoBitmap best = renderTimed(image, CAIRO_FILTER_BEST, opts, bestSeconds);
    const MonoBitmap good = renderTimed(image, CAIRO_FILTER_GOOD, opts, goodSeconds);
    const std::string base = (folder / name).string();
    writePNG(best, base + "-best.png");
    writePNG(good, base + "-good.png");
    std::printf("%-14s %5d x %-5d %9.2f %9.2f %12zu of %d\n", name, image.width(), image.height(), bestSeconds,
        goodSeconds, differingDots(best, good), best.width * best.height);
    std::printf("  %s-best.png\n  %s-good.png\n", base.c_str(), base.c_str());
    for (const Crop& crop : crops) {
        const std::string path = base + "-" + crop.name + "-best-left-good-right.png";
        sideBySide(best, good, crop.dots, 4).save(QString::fromStdString(path));
        std::printf("  %s\n", path.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::absolute(argv[0]).parent_path() / "image-filter";
    fs::create_directories(folder);
    std::printf("%-14s %13s %9s %9s %12s\n", "image", "pixels", "BEST s", "GOOD s", "dots differ");
    Options dithered;
    dithered.dither = true;
    compare("photo", photo(), dithered,
        { { "fence", QRect(300, 100, 190, 150) }, { "awning", QRect(560, 80, 190, 150) } }, folder);
    compare("small-text", scannedText(595.276, 841.89), Options(),
        { { "text", QRect(20, 110, 190, 150) }, { "barcodes", QRect(20, 520, 190, 150) } }, folder);
    compare("label-4x6-300dpi", scannedText(288, 432), Options(),
        { { "text", QRect(80, 100, 190, 150) }, { "barcodes", QRect(80, 570, 190, 150) } }, folder);
    return 0;
}
