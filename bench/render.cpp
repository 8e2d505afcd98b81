// Renders a 4x6 in shipping label, an A4 page and a 20-page A4 document to label bitmaps and
// compares the time with poppler's own pdftoppm at the printer's resolution (203.2 dpi, grey).
// Goals: at most 1.5 times pdftoppm for the 4x6 label, at most 0.5 times for the 20 pages, and
// a peak resident memory under 200 MB while rendering the 20 pages. It also gives the peak memory
// of a 600-dpi A4 scan and a 48-megapixel photo.
#include "core/render/Renderer.h"

#include <QImage>
#include <QString>

#include <cairo-pdf.h>
#include <cairo.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace dotwren;
namespace fs = std::filesystem;

namespace {

constexpr double a4W = 595.276;
constexpr double a4H = 841.89;

void text(cairo_t* cr, double x, double y, double size, const std::string& line, bool bold = false)
{
    cairo_select_font_face(
        cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
}

void barcode(cairo_t* cr, std::mt19937& random, double x, double y, double width, double height)
{
    for (double at = x; at < x + width;) {
        const double bar = 0.75 * (1 + random() % 4);
        cairo_rectangle(cr, at, y, bar, height);
        at += bar + 0.75 * (1 + random() % 4);
    }
    cairo_fill(cr);
}

// A two-dimensional code: a grid of random modules.
void matrixCode(cairo_t* cr, std::mt19937& random, double x, double y, double side)
{
    const int modules = 33;
    const double module = side / modules;
    for (int row = 0; row < modules; ++row)
        for (int column = 0; column < modules; ++column)
            if (random() % 2)
                cairo_rectangle(cr, x + column * module, y + row * module, module, module);
    cairo_fill(cr);
}

// A carrier's logo as an embedded photo-like image.
void logo(cairo_t* cr, double x, double y, double width, double height)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 240, 90);
    auto* pixels = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image));
    const int stride = cairo_image_surface_get_stride(image) / 4;
    for (int row = 0; row < 90; ++row)
        for (int column = 0; column < 240; ++column) {
            const auto grey = std::uint32_t(127 + 120 * std::sin(column / 9.0) * std::cos(row / 7.0));
            pixels[row * stride + column] = grey << 16 | grey << 8 | grey;
        }
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / 240, height / 90);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

// A 4x6 in label as carriers send them: boxes, text, a logo, two barcodes and a 2D code.
void shippingLabel(cairo_t* cr, std::mt19937& random, int number)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 6, 6, 276, 420);
    for (const double y : { 70.0, 170.0, 250.0, 370.0 }) {
        cairo_move_to(cr, 6, y);
        cairo_line_to(cr, 282, y);
    }
    cairo_stroke(cr);
    logo(cr, 12, 12, 110, 52);
    text(cr, 140, 34, 22, "PRIORITY", true);
    text(cr, 140, 58, 10, "Package " + std::to_string(number) + " of 20");
    const char* lines[] = { "SHIP TO:", "ADA LOVELACE", "12 ANALYTICAL ENGINE ROW", "LONDON W1 2AB", "UNITED KINGDOM" };
    for (int index = 0; index < 5; ++index)
        text(cr, 14, 92 + index * 16, index == 1 ? 14 : 11, lines[index], index == 1);
    matrixCode(cr, random, 196, 180, 62);
    text(cr, 14, 200, 28, "GB 1 W1", true);
    text(cr, 14, 232, 10, "Ref: ORDER-2024-" + std::to_string(100000 + number * 37));
    barcode(cr, random, 20, 262, 248, 80);
    text(cr, 70, 360, 12, "1Z 999 AA1 01 2345 6784");
    barcode(cr, random, 40, 380, 208, 30);
}

// An A4 sheet with the label in its top-left quarter and instructions around it.
void a4Page(cairo_t* cr, std::mt19937& random, int number)
{
    cairo_save(cr);
    cairo_translate(cr, 20, 20);
    shippingLabel(cr, random, number);
    cairo_restore(cr);
    text(cr, 330, 60, 16, "Return instructions", true);
    for (int line = 0; line < 14; ++line)
        text(cr, 330, 90 + line * 14, 9, "Fold the sheet along the line and attach the label " + std::to_string(line));
    const double dashes[] = { 4, 3 };
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_move_to(cr, 0, 470);
    cairo_line_to(cr, a4W, 470);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    for (int line = 0; line < 40; ++line)
        text(cr, 40, 500 + line * 8.5, 8,
            "Terms of carriage, section " + std::to_string(line + 1)
                + ": the sender declares that the parcel holds no dangerous goods and is packed for transport.");
}

void writePDF(const fs::path& path, double width, double height, int pages,
    const std::function<void(cairo_t*, std::mt19937&, int)>& draw)
{
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), width, height);
    cairo_t* cr = cairo_create(surface);
    std::mt19937 random(42);
    for (int page = 1; page <= pages; ++page) {
        draw(cr, random, page);
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::vector<std::uint8_t> readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), {} };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work> double medianMs(int runs, Work work)
{
    work(); // warm up: fonts, plug-ins, caches
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(times);
}

int run(std::vector<std::string> arguments)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The high-water mark of this process's resident memory, in MB.
double peakMB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Run in a process of its own, so that the peak belongs to this rendering alone; a goal of 0 is none.
int measureMemory(const char* path, double goalMB)
{
    const std::vector<std::uint8_t> bytes = readFile(path);
    const double before = peakMB();
    const std::vector<MonoBitmap> labels = renderDocument(bytes, Options());
    const double peak = peakMB();
    std::printf("%zu label(s), peak resident memory %.1f MB (%.1f MB before rendering)", labels.size(), peak, before);
    if (goalMB > 0)
        std::printf(": goal (< %.0f MB) %s", goalMB, peak < goalMB ? "met" : "missed");
    std::printf("\n");
    return 0;
}

// A 600-dpi colour scan of the A4 sheet with its shipping label, as a scanner writes it.
void writeScan(const fs::path& path)
{
    const double dpi = 600;
    cairo_surface_t* surface
        = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(a4W / 72 * dpi + 0.5), int(a4H / 72 * dpi + 0.5));
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, dpi / 72, dpi / 72);
    std::mt19937 random(42);
    a4Page(cr, random, 1);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// An 8000 x 6000 photo-like colour picture.
void writePhoto(const fs::path& path)
{
    QImage photo(8000, 6000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            row[x] = qRgb(int(127 + 120 * std::sin(x / 90.0)), int(127 + 120 * std::cos(y / 70.0)), (x + y) / 60 % 256);
    }
    photo.save(QString::fromStdString(path.string()), "JPEG", 90);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--memory")
        return measureMemory(argv[2], std::stod(argv[3]));

    const fs::path folder = fs::temp_directory_path() / ("dotwren-bench-render-" + std::to_string(getpid()));
    fs::create_directories(folder);
    struct Document {
        const char* name;
        fs::path path;
        int pages;
        int runs;
        double goal;
    };
    const Document documents[] = {
        { "4x6 in label", folder / "label-4x6.pdf", 1, 21, 1.5 },
        { "A4 page", folder / "a4-page.pdf", 1, 11, 0 },
        { "20-page A4 document", folder / "a4-20-pages.pdf", 20, 5, 0.5 },
    };
    writePDF(documents[0].path, 288, 432, 1, shippingLabel);
    writePDF(documents[1].path, a4W, a4H, 1, a4Page);
    writePDF(documents[2].path, a4W, a4H, 20, a4Page);

    // Other work on the machine slows the parallel figures most: say how busy it was.
    std::ifstream loadAverage("/proc/loadavg");
    std::string load;
    loadAverage >> load;
    std::printf(
        "%u cores, load average %s; medians of several runs\n\n", std::thread::hardware_concurrency(), load.c_str());
    std::printf("%-22s %12s %12s %12s %8s %s\n", "document", "ours ms", "serial ms", "pdftoppm ms", "ratio", "goal");
    for (const Document& document : documents) {
        const std::vector<std::uint8_t> bytes = readFile(document.path);
        const Options opts;
        const double ours = medianMs(document.runs, [&] { renderDocument(bytes, opts); });
        const double serial = medianMs(document.runs, [&] { renderDocument(bytes, opts, 1); });
        const std::string prefix = (folder / "out").string();
        const double poppler = medianMs(document.runs, [&] {
            run({ "pdftoppm", "-gray", "-r", "203.2", document.path.string(), prefix });
        });
        const double ratio = ours / poppler;
        const std::string goal = document.goal > 0
            ? (ratio <= document.goal ? "met (<= " : "missed (<= ") + std::to_string(document.goal).substr(0, 3) + ")"
            : "-";
        std::printf("%-22s %12.1f %12.1f %12.1f %8.2f %s\n", document.name, ours, serial, poppler, ratio, goal.c_str());
        std::printf("%-22s %12.1f %12.1f %12.1f   (ms per label)\n", "", ours / document.pages, serial / document.pages,
            poppler / document.pages);
    }

    std::printf("\nMemory while rendering the 20-page document: ");
    std::fflush(stdout);
    run({ "/proc/self/exe", "--memory", documents[2].path.string(), "200" });

    const fs::path scan = folder / "scan-600dpi.png";
    const fs::path photo = folder / "photo-48mp.jpg";
    writeScan(scan);
    writePhoto(photo);
    std::printf("Memory while rendering a 600-dpi A4 scan (4961 x 7016 PNG, 35 megapixels): ");
    std::fflush(stdout);
    run({ "/proc/self/exe", "--memory", scan.string(), "0" });
    std::printf("Memory while rendering a 48-megapixel photo (8000 x 6000 JPEG): ");
    std::fflush(stdout);
    run({ "/proc/self/exe", "--memory", photo.string(), "0" });
    fs::remove_all(folder);
    return 0;
}
