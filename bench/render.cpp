// Prints what the printing side costs beside poppler's own pdftoppm, whole process against whole
// process: the real program (`dotwren print FILE --dry-run OUT`, which renders, encodes and writes the
// printer's job) against `pdftoppm -gray` and `pdftoppm -mono`, at the printer's 203.2 dpi and scaled
// to our label's pixel count (A4 pages at 203.2 dpi have four times the pixels of the 100 x 150 mm
// label they are fitted onto), which render and write one image a page. The documents: a 4x6 in
// shipping label, 20 and 300 A4 pages with a label and text, 20 copies of CUPS's test page and 300
// A4 pages of dense text set by groff and ps2pdf.
// Each process's wall time, CPU seconds (user and system) and peak resident memory come from the
// kernel's accounting of the child; the programs take turns, round after round, so that a change in
// the machine's load falls on all of them. Each goal's ratio is the median of the rounds' ratios, and
// is printed as met or missed:
//   4x6 label: wall at most 1.5 x pdftoppm -gray; 20 pages: wall at most 0.5 x pdftoppm -gray;
//   300 pages: CPU at most 1.0 x pdftoppm -mono, and peak memory under 150 MB;
//   the test page and the dense text: CPU at most 1.0 x pdftoppm -mono.
// The A4 goals are also given against pdftoppm at our pixel count.
// It also gives the same figures for a 600-dpi A4 scan, a 48-megapixel photo and a 35-megapixel photo
// printed with --dither. Asserts nothing.
// Given another build of the program (`render OTHER`), it takes its turn in every round too, so that
// a change is measured before and after under the same load; the 35-megapixel photo's goal is half
// the other build's CPU and peak memory.
// Last, what rendering in a child process under limits costs beside rendering in this process: per job
// (the 4x6 label, started, rendered and stopped) and per label (the 300-page document's labels).
#include "core/base/FileBytes.h"
#include "core/render/Pages.h"
#include "core/render/RenderChild.h"
#include "core/render/Renderer.h"

#include <QImage>
#include <QString>

#include <cairo-pdf.h>
#include <cairo.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// A photo-like colour picture; grain adds a camera's noise, which JPEG keeps and has to decode.
void writePhoto(const fs::path& path, int width, int height, int grain)
{
    QImage photo(width, height, QImage::Format_RGB32);
    std::mt19937 random(42);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int noise = grain ? int(random() % (2 * grain + 1)) - grain : 0;
            row[x] = qRgb(int(127 + 120 * std::sin(x / 90.0)) + noise, int(127 + 120 * std::cos(y / 70.0)) + noise,
                (x + y) / 60 % 256);
        }
    }
    photo.save(QString::fromStdString(path.string()), "JPEG", 90);
}

// Runs a shell command that makes a document; the bench cannot go on without it.
void make(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "could not make a document: %s\n", command.c_str());
        std::exit(1);
    }
}

// CUPS's own test page, as many times over as pages: an A4 page of colour wheels, greys and text.
void writeTestPages(const fs::path& path, int pages)
{
    std::string command = "pdfunite";
    for (int page = 0; page < pages; ++page)
        command += " /usr/share/cups/data/default-testpage.pdf";
    make(command + " '" + path.string() + "'");
}

// A4 pages of justified 11-point Times, 42 lines a page, as groff sets a long report and ps2pdf writes it.
void writeDenseText(const fs::path& path, int pages)
{
    const fs::path roff = fs::path(path).replace_extension(".roff");
    std::ofstream text(roff);
    // Margins of 2 cm all round, kept by traps at the top and the bottom of each page; the last page
    // ends the run.
    text << ".pl 29.7c\n.po 2c\n.ll 17c\n.ps 11\n.vs 18p\n.de hd\n'sp 2c\n..\n.de fo\n.if \\\\n%=" << pages
         << " .ex\n'bp\n..\n.wh 0 hd\n.wh -2c fo\n";
    const char* words[] = { "the", "of", "and", "label", "printer", "page", "text", "line", "dots", "paper", "thermal",
        "head", "width", "print", "roll", "shipping", "carrier", "parcel", "address", "code" };
    std::mt19937 random(42);
    for (int paragraph = 0; paragraph < pages * 8; ++paragraph) {
        text << ".sp 0\n.ti 1c\n";
        for (int word = 0; word < 100; ++word)
            text << words[random() % std::size(words)] << (word == 99 ? '\n' : ' ');
    }
    text.close();
    const fs::path ps = fs::path(path).replace_extension(".ps");
    make("groff -Tps -dpaper=a4 -P-pa4 '" + roff.string() + "' > '" + ps.string() + "' && ps2pdf -sPAPERSIZE=a4 '"
        + ps.string() + "' '" + path.string() + "'");
}

// What one run of a program cost, as the kernel accounted it.
struct ProcessCost {
    double wallMs = 0;
    double cpuMs = 0;
    double peakMB = 0;
};

double milliseconds(const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; }

// Runs the program to its end with its output thrown away. Its peak is the child's own high-water
// mark; a forked child starts with what this process holds, which the floor line shows.
ProcessCost runProcess(std::vector<std::string> arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    ProcessCost cost;
    cost.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cost.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    cost.peakMB = usage.ru_maxrss / 1024.0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", arguments.front().c_str(), status);
        std::exit(1);
    }
    return cost;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each figure over the runs.
ProcessCost medianCost(const std::vector<ProcessCost>& runs)
{
    std::vector<double> wall, cpu, peak;
    for (const ProcessCost& run : runs) {
        wall.push_back(run.wallMs);
        cpu.push_back(run.cpuMs);
        peak.push_back(run.peakMB);
    }
    return { median(wall), median(cpu), median(peak) };
}

struct Contender {
    const char* name;
    std::function<std::vector<std::string>(const fs::path& document)> command;
};

// Each contender's runs, one a round; every contender runs once per round, starting with a different
// one each round.
using Runs = std::vector<std::vector<ProcessCost>>;

Runs interleavedRuns(const std::vector<Contender>& contenders, const fs::path& document, int rounds)
{
    Runs runs(contenders.size());
    for (const Contender& contender : contenders)
        runProcess(contender.command(document)); // warm up: fonts, the page cache
    for (int round = 0; round < rounds; ++round)
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            const size_t index = (turn + size_t(round)) % contenders.size();
            runs[index].push_back(runProcess(contenders[index].command(document)));
        }
    return runs;
}

// The median over the rounds of one figure's ratio between two contenders: runs of one round are
// close in time, so a load that comes and goes cancels out of each ratio.
double pairedRatio(const Runs& runs, size_t over, size_t under, double ProcessCost::*figure)
{
    std::vector<double> ratios;
    for (size_t round = 0; round < runs[over].size(); ++round)
        ratios.push_back(runs[over][round].*figure / runs[under][round].*figure);
    return median(ratios);
}

void printCost(const char* name, const ProcessCost& cost)
{
    std::printf("  %-34s %10.1f %10.1f %9.1f\n", name, cost.wallMs, cost.cpuMs, cost.peakMB);
}

void printGoal(const char* what, double value, double limit, bool strictlyBelow = false)
{
    const bool met = strictlyBelow ? value < limit : value <= limit;
    std::printf("  goal: %s %s %.2f: %.2f, %s\n", what, strictlyBelow ? "under" : "at most", limit, value,
        met ? "met" : "missed");
}

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

enum Contenders { ours, grey, mono, greyScaled, monoScaled };

// This process's processor time and that of the children it has waited for.
double processorMs()
{
    rusage self {};
    rusage children {};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return milliseconds(self.ru_utime) + milliseconds(self.ru_stime) + milliseconds(children.ru_utime)
        + milliseconds(children.ru_stime);
}

// The median wall and processor time of the work over the rounds.
ProcessCost timed(int rounds, const std::function<void()>& work)
{
    std::vector<ProcessCost> runs;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = processorMs();
        work();
        runs.push_back({ std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            processorMs() - cpu, 0 });
    }
    return medianCost(runs);
}

size_t inChild(const std::vector<std::uint8_t>& document)
{
    dotwren::RenderChild child(document, dotwren::Options());
    for (size_t label = 0; label < child.count(); ++label)
        child.next();
    return child.count();
}

void printChildCost(const fs::path& label, const fs::path& pages)
{
    const std::vector<std::uint8_t> one = dotwren::readFileBytes(label);
    const std::vector<std::uint8_t> many = dotwren::readFileBytes(pages);
    // As prints rendered before the child: page after page in kept canvas memory, one label held at a time.
    const auto inProcess = [](const std::vector<std::uint8_t>& document) {
        dotwren::CanvasMemory memory;
        const dotwren::Pages pages = dotwren::loadPages(document);
        for (const std::unique_ptr<dotwren::PageSource>& page : pages)
            dotwren::renderPage(*page, dotwren::Options(), memory);
        return pages.size();
    };
    std::printf("\nrendering in a child process beside rendering here\n");
    std::printf("  %-34s %10s %10s\n", "", "wall ms", "CPU ms");
    inChild(one);
    inProcess(one);
    const ProcessCost childJob = timed(21, [&] { inChild(one); });
    const ProcessCost hereJob = timed(21, [&] { inProcess(one); });
    const auto print = [](const char* name, const ProcessCost& cost) {
        std::printf("  %-34s %10.1f %10.1f\n", name, cost.wallMs, cost.cpuMs);
    };
    print("4x6 label, in a child", childJob);
    print("4x6 label, here", hereJob);
    const size_t labels = inChild(many);
    const ProcessCost childLabels = timed(3, [&] { inChild(many); });
    const ProcessCost hereLabels = timed(3, [&] { inProcess(many); });
    print("300 A4 pages, in a child", childLabels);
    print("300 A4 pages, here", hereLabels);
    const double perJobWall = childJob.wallMs - hereJob.wallMs;
    const double perJobCpu = childJob.cpuMs - hereJob.cpuMs;
    std::printf("  the child per job: %.1f ms wall, %.1f ms CPU\n", perJobWall, perJobCpu);
    std::printf("  the child per label: %.2f ms wall, %.2f ms CPU\n",
        (childLabels.wallMs - hereLabels.wallMs - perJobWall) / double(labels),
        (childLabels.cpuMs - hereLabels.cpuMs - perJobCpu) / double(labels));
}

} // namespace

int main(int argc, char** argv)
{
    const std::string other = argc > 1 ? argv[1] : "";
    const fs::path folder = fs::temp_directory_path() / ("dotwren-bench-render-" + std::to_string(getpid()));
    // Output goes to memory, so that no disk is timed.
    const fs::path output = fs::path("/dev/shm") / ("dotwren-bench-render-" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::create_directories(output);
    // The program reads no settings but the defaults of a home of its own.
    setenv("HOME", folder.c_str(), 1);
    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME" })
        unsetenv(variable);

    const fs::path scan = folder / "scan-600dpi.png";
    const fs::path photo = folder / "photo-48mp.jpg";
    const fs::path label = folder / "label-4x6.pdf";
    const fs::path twenty = folder / "a4-20-pages.pdf";
    const fs::path threeHundred = folder / "a4-300-pages.pdf";
    const fs::path testPages = folder / "cups-test-page-20-times.pdf";
    const fs::path denseText = folder / "a4-300-pages-of-text.pdf";
    const fs::path grainyPhoto = folder / "photo-35mp.jpg";
    // Made in a child of its own: a forked child starts with its parent's pages, which would add to
    // its peak and to the time a fork takes.
    const pid_t maker = fork();
    if (maker == 0) {
        writePDF(label, 288, 432, 1, shippingLabel);
        writePDF(twenty, a4W, a4H, 20, a4Page);
        writePDF(threeHundred, a4W, a4H, 300, a4Page);
        writeScan(scan);
        writePhoto(photo, 8000, 6000, 0);
        writePhoto(grainyPhoto, 7200, 4860, 6);
        writeTestPages(testPages, 20);
        writeDenseText(denseText, 300);
        _exit(0);
    }
    waitpid(maker, nullptr, 0);

    // The programs' own commands; every contender writes to a file of its own.
    const auto print = [&](const std::string& binary, const std::string& name, std::vector<std::string> extra) {
        return [&output, binary, name, extra](const fs::path& document) {
            std::vector<std::string> command { binary, "print", document.string(), "--dry-run",
                (output / name).string() };
            command.insert(command.end(), extra.begin(), extra.end());
            return command;
        };
    };
    const auto pdftoppm = [&](const std::string& colour, const std::string& size, const std::string& name) {
        return [&output, colour, size, name](const fs::path& document) {
            const bool scaled = size != "203.2";
            return std::vector<std::string> { "pdftoppm", colour, scaled ? "-scale-to" : "-r", size, document.string(),
                (output / name).string() };
        };
    };
    // 824 x 1165 pixels an A4 page: the 800 x 1200 dots of the label an A4 page is fitted onto.
    const std::string labelPixels = "1165";
    std::vector<Contender> contenders = {
        { "dotwren print --dry-run", print(DOTWREN_BINARY, "job.tspl", {}) },
        { "pdftoppm -gray -r 203.2", pdftoppm("-gray", "203.2", "grey") },
        { "pdftoppm -mono -r 203.2", pdftoppm("-mono", "203.2", "mono") },
        { "pdftoppm -gray -scale-to 1165", pdftoppm("-gray", labelPixels, "grey-scaled") },
        { "pdftoppm -mono -scale-to 1165", pdftoppm("-mono", labelPixels, "mono-scaled") },
    };
    if (!other.empty())
        contenders.push_back({ "the other build, the same way", print(other, "other.tspl", {}) });

    std::printf("%u cores, load average %s before; medians of interleaved runs, whole processes\n",
        std::thread::hardware_concurrency(), loadAverage().c_str());
    const ProcessCost floor = runProcess({ "true" });
    std::printf(
        "floor: a process that does nothing measures %.1f ms wall, %.1f MB peak\n\n", floor.wallMs, floor.peakMB);
    std::printf("  %-34s %10s %10s %9s\n", "", "wall ms", "CPU ms", "peak MB");

    // An A4 goal against pdftoppm at 203.2 dpi, and the same against pdftoppm at our pixel count.
    const auto a4Goal = [](const Runs& runs, Contenders whole, double ProcessCost::*figure, double limit) {
        const bool isWall = figure == &ProcessCost::wallMs;
        const std::string what = isWall ? "wall" : "CPU";
        const std::string colour = whole == grey ? "-gray" : "-mono";
        printGoal((what + " / pdftoppm " + colour + " " + what).c_str(), pairedRatio(runs, ours, whole, figure), limit);
        printGoal((what + " / pdftoppm " + colour + " " + what + " at our pixel count").c_str(),
            pairedRatio(runs, ours, whole == grey ? greyScaled : monoScaled, figure), limit);
    };
    struct Case {
        const char* title;
        fs::path document;
        int rounds;
        std::function<void(const Runs&)> goals;
    };
    const Case cases[] = {
        { "4x6 in label, 1 page", label, 21,
            [](const Runs& runs) {
                printGoal("wall / pdftoppm -gray wall", pairedRatio(runs, ours, grey, &ProcessCost::wallMs), 1.5);
            } },
        { "20-page A4 document", twenty, 7, [&](const Runs& runs) { a4Goal(runs, grey, &ProcessCost::wallMs, 0.5); } },
        { "300-page A4 document", threeHundred, 7,
            [&](const Runs& runs) {
                a4Goal(runs, mono, &ProcessCost::cpuMs, 1.0);
                printGoal("peak MB", medianCost(runs[ours]).peakMB, 150, true);
            } },
        { "CUPS test page, 20 times", testPages, 9,
            [&](const Runs& runs) { a4Goal(runs, mono, &ProcessCost::cpuMs, 1.0); } },
        { "300 A4 pages of dense text", denseText, 7,
            [&](const Runs& runs) { a4Goal(runs, mono, &ProcessCost::cpuMs, 1.0); } },
    };
    for (const Case& c : cases) {
        std::printf("%s, %d rounds\n", c.title, c.rounds);
        const Runs runs = interleavedRuns(contenders, c.document, c.rounds);
        for (size_t index = 0; index < contenders.size(); ++index)
            printCost(contenders[index].name, medianCost(runs[index]));
        c.goals(runs);
        if (!other.empty())
            std::printf("  this build / the other build: wall %.2f, CPU %.2f\n",
                pairedRatio(runs, ours, runs.size() - 1, &ProcessCost::wallMs),
                pairedRatio(runs, ours, runs.size() - 1, &ProcessCost::cpuMs));
    }

    std::printf("images, once each\n");
    printCost("600-dpi A4 scan (35 megapixels)", runProcess(contenders[ours].command(scan)));
    printCost("48-megapixel photo", runProcess(contenders[ours].command(photo)));
    if (!other.empty()) {
        printCost("scan, the other build", runProcess(contenders.back().command(scan)));
        printCost("photo, the other build", runProcess(contenders.back().command(photo)));
    }

    std::vector<Contender> ditherers
        = { { "35-megapixel photo, --dither", print(DOTWREN_BINARY, "job.tspl", { "--dither" }) } };
    if (!other.empty())
        ditherers.push_back({ "the other build, the same way", print(other, "other.tspl", { "--dither" }) });
    std::printf("35-megapixel photo printed with --dither, 5 rounds\n");
    const Runs photoRuns = interleavedRuns(ditherers, grainyPhoto, 5);
    for (size_t index = 0; index < ditherers.size(); ++index)
        printCost(ditherers[index].name, medianCost(photoRuns[index]));
    if (!other.empty()) {
        printGoal("CPU / the other build's CPU", pairedRatio(photoRuns, 0, 1, &ProcessCost::cpuMs), 0.5);
        printGoal("peak / the other build's peak", pairedRatio(photoRuns, 0, 1, &ProcessCost::peakMB), 0.5);
    }

    dotwren::RenderChild::setProgram(DOTWREN_RENDER_BINARY);
    printChildCost(label, threeHundred);

    std::printf("\nload average %s after\n", loadAverage().c_str());
    fs::remove_all(folder);
    fs::remove_all(output);
    return 0;
}
