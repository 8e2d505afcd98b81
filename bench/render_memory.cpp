// Peak resident memory of printing 10,000 shipping labels (text and a barcode on every page), a
// 300-page document of text and a PDF holding one huge image, each in a process of its own, through
// the printing path's label-by-label rendering and encoding (the printer jobs are built and dropped,
// as a link would take them). Goals: under 400 MB for the long document and the image, under 150 MB
// for the 300 pages. Only a document that printed gives a figure: the huge image is refused, as it
// should be, and is printed as refused with its goal not measured.
#include "core/base/UserError.h"
#include "core/settings/Options.h"
#include "jobs/pipeline/LabelJobs.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/PdfObjects.h"

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace dotwren;
using dotwren::test::pdfOf;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Figures of the printing path before it rendered label by label (the whole document's labels
// were allocated before the first was sent), and before every load of a document shared its bytes.
constexpr const char* earlierFigures
    = "before, whole dotwren print processes of the sanitizer build: both stopped at 3 GB, the long document after "
      "9 minutes, the image after 2 minutes; then, while each render thread loaded a copy of the file, 10,000 label "
      "pages written uncompressed (458 MB) peaked at 2,402 MB";

struct Usage {
    double wallS = 0;
    double cpuS = 0;
    double peakMB = 0;
    int status = 0;
};

double seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// Runs the work in a child process, so that its peak and CPU time are its own.
Usage inChild(const std::function<int()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0)
        _exit(work());
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return { wall.count(), seconds(usage.ru_utime) + seconds(usage.ru_stime), double(usage.ru_maxrss) / 1024,
        WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
}

// Every job of the document built in sending order; 0 when all were built, 1 when it cannot be printed.
int buildEveryJob(const Bytes& document)
{
    try {
        LabelJobs jobs { { std::span(document) }, Options() };
        for (size_t index = 0; index < jobs.total(); ++index)
            jobs.next(std::nullopt);
        return 0;
    } catch (const UserError&) {
        return 1;
    }
}

std::string flateStream(const std::string& data)
{
    uLongf size = compressBound(uLong(data.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
        uLong(data.size()), 9);
    packed.resize(size);
    return "<< /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed
        + "\nendstream";
}

// One 4 x 6 in shipping label as carriers send them: a frame with rules, the service and address in
// Helvetica, a reference, and a barcode of the page's own bars.
std::string shippingLabel(int number)
{
    std::string drawing = "1.5 w 8 8 272 416 re S 8 330 m 280 330 l S 8 200 m 280 200 l S\n"
                          "BT /F2 22 Tf 16 396 Td (PRIORITY) Tj /F1 10 Tf 150 6 Td (Package "
        + std::to_string(number)
        + ") Tj ET\n"
          "BT /F1 11 Tf 16 310 Td 14 TL (SHIP TO:) Tj /F2 14 Tf (ADA LOVELACE) ' /F1 11 Tf "
          "(12 ANALYTICAL ENGINE ROW) ' (LONDON W1 2AB) ' (UNITED KINGDOM) ' ET\n"
          "BT /F2 28 Tf 16 220 Td (GB 1 W1) Tj /F1 9 Tf 160 4 Td (Ref: ORDER-"
        + std::to_string(100000 + number * 37) + ") Tj ET\n";
    std::mt19937 random { unsigned(number) };
    for (double at = 24; at < 264;) {
        const double bar = 0.75 * double(1 + random() % 4);
        drawing += std::to_string(at) + " 60 " + std::to_string(bar) + " 120 re\n";
        at += bar + 0.75 * double(1 + random() % 4);
    }
    return drawing + "f\nBT /F1 12 Tf 60 40 Td (1Z 999 AA1 " + std::to_string(number) + ") Tj ET\n";
}

// Pages of 4 x 6 in shipping labels, their drawings compressed, the page size and the two fonts
// inherited from the page tree.
Bytes labelsPDF(int count)
{
    std::vector<std::string> objects = { "<< /Type /Catalog /Pages 2 0 R >>", "",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>" };
    std::string kids;
    for (int number = 1; number <= count; ++number) {
        const size_t page = objects.size() + 1;
        kids += std::to_string(page) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R >>");
        objects.push_back(flateStream(shippingLabel(number)));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count)
        + " /MediaBox [0 0 288 432] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>";
    return pdfOf(objects);
}

// A page of 4 x 6 in holding one white grey image of side x side pixels, compressed as PDF writers do.
Bytes hugeImagePDF(int side)
{
    z_stream zip {};
    deflateInit(&zip, 9);
    const std::vector<std::uint8_t> row(size_t(side), 0xFF);
    std::string data;
    std::vector<std::uint8_t> out(1 << 16);
    for (int y = 0; y < side; ++y) {
        zip.next_in = const_cast<Bytef*>(row.data());
        zip.avail_in = uInt(row.size());
        do {
            zip.next_out = out.data();
            zip.avail_out = uInt(out.size());
            deflate(&zip, y + 1 == side ? Z_FINISH : Z_NO_FLUSH);
            data.append(reinterpret_cast<const char*>(out.data()), out.size() - zip.avail_out);
        } while (zip.avail_out == 0);
    }
    deflateEnd(&zip);

    const std::string content = "q 288 0 0 432 0 0 cm /Im1 Do Q\n";
    return pdfOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R /Resources << /XObject << /Im1 5 0 R >> "
        ">> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side)
            + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode /Length " + std::to_string(data.size())
            + " >>\nstream\n" + data + "\nendstream",
    });
}

// A refused document has no figure: only one that printed can meet its goal.
void memoryFigure(const char* name, const Bytes& document, double goalMB)
{
    const Usage usage = inChild([&] { return buildEveryJob(document); });
    std::printf("%-34s %8.1f KB %8.1f s %8.1f s %8.1f MB  ", name, double(document.size()) / 1024, usage.wallS,
        usage.cpuS, usage.peakMB);
    if (usage.status == 0)
        std::printf("printed, goal (< %.0f MB) %s\n", goalMB, usage.peakMB < goalMB ? "met" : "missed");
    else if (usage.status == 1)
        std::printf("refused (Can’t print this file), goal (< %.0f MB) not measured\n", goalMB);
    else
        std::printf("failed (status %d), goal (< %.0f MB) missed\n", usage.status, goalMB);
}

} // namespace

int main()
{
    std::ifstream loadAverage("/proc/loadavg");
    std::string load;
    loadAverage >> load;
    std::printf("%u cores, load average %s\n\n", std::thread::hardware_concurrency(), load.c_str());

    const Bytes pages = test::textPdf(300);
    std::printf("%-34s %11s %10s %10s %13s\n", "document", "size", "wall", "CPU", "peak resident");
    memoryFigure("10,000 shipping labels of 4 x 6 in", labelsPDF(10000), 400);
    memoryFigure("300 pages of text", pages, 150);
    memoryFigure("one 20000 x 20000 grey image", hugeImagePDF(20000), 400);
    std::printf("(%s)\n", earlierFigures);

    return 0;
}
