#include "core/render/TestLabel.h"

#include "core/base/Version.h"
#include "core/render/Renderer.h"
#include "core/render/TextDrawer.h"
#include "core/settings/LabelSizeText.h"

#include <cairo-pdf.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace dotwren {

namespace {

constexpr double a4Width = 595.28;
constexpr double a4Height = 841.89;
// The largest page side a PDF reader must accept (200 inches).
constexpr double largestPageSide = 14400;

// Draws in page coordinates with the origin at the bottom left, the way the label's geometry is
// given; text is turned upright again around its baseline point.
class LabelCanvas {
public:
    explicit LabelCanvas(cairo_t* cr)
        : m_cr(cr)
        , m_text("Helvetica")
    {
        cairo_set_source_rgba(m_cr, 0, 0, 0, 1);
        cairo_set_line_width(m_cr, 2.5);
    }

    void fill(double x, double y, double width, double height)
    {
        cairo_rectangle(m_cr, x, y, width, height);
        cairo_fill(m_cr);
    }

    void stroke(double x, double y, double width, double height)
    {
        cairo_rectangle(m_cr, x, y, width, height);
        cairo_stroke(m_cr);
    }

    void triangle(double x1, double y1, double x2, double y2, double x3, double y3)
    {
        cairo_move_to(m_cr, x1, y1);
        cairo_line_to(m_cr, x2, y2);
        cairo_line_to(m_cr, x3, y3);
        cairo_close_path(m_cr);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(m_cr);
    }

    void text(const std::string& line, double x, double y, double size, bool bold = false)
    {
        cairo_save(m_cr);
        cairo_translate(m_cr, x, y);
        cairo_scale(m_cr, 1, -1);
        cairo_move_to(m_cr, 0, 0);
        m_text.show(m_cr, line, size, bold);
        cairo_restore(m_cr);
    }

private:
    cairo_t* m_cr;
    TextDrawer m_text;
};

double nearestTenth(double value) { return std::round(value * 10) / 10; }

// Returns the baseline below the version line.
double drawHeading(LabelCanvas& canvas, double w, double h, PrinterProfile profile)
{
    double y = h - 64;
    canvas.text("Dotwren", 20, y, std::min(w / 7, 30.0), true);
    y -= 20;
    canvas.text(profile.name(), 20, y, 11);
    y -= 14;
    const LabelSize size { nearestTenth(w / pointsPerMM), nearestTenth(h / pointsPerMM) };
    canvas.text("dotwren " + std::string(appVersion) + " · " + sizeName(size) + " mm", 20, y, 8);
    return y;
}

// Fine bars of varying width from a fixed 32-bit sequence, so every label shows the same row.
// Returns the row's bottom edge.
double drawBarRow(LabelCanvas& canvas, double w, double h, double y)
{
    const double barH = std::min(0.2 * h, 70.0);
    const double barY = y - 12 - barH;
    if (w - 24 <= 20)
        return barY;
    std::uint32_t s = 7;
    double x = 20;
    do {
        const std::uint32_t r1 = s * 1103515245u + 12345u;
        s = r1 * 1103515245u + 12345u;
        const double barWidth = (((r1 >> 16) & 3) + 1) * 0.9;
        const double gap = (((s >> 16) % 3) + 1) * 0.9;
        canvas.fill(x, barY, barWidth, barH);
        x += gap + barWidth;
    } while (x < w - 24);
    return barY;
}

void drawCheckerboard(LabelCanvas& canvas, double y)
{
    for (int n = 1; n <= 8; ++n)
        for (int column = 0; column < 4; ++column)
            canvas.fill((n % 2 == 1 ? 20 : 24) + 8 * column, y - 4 * n, 4, 4);
}

// Eight patches from white to black made of dots on a 1.8-point grid. Returns their bottom edge.
double drawGreyPatches(LabelCanvas& canvas, double w, double y)
{
    const double pw = (w - 90) / 8;
    const double patchY = y - 32;
    const double pitch = 1.8;
    for (int i = 0; i < 8; ++i) {
        const double x = 64 + i * pw;
        if (i == 7) {
            canvas.fill(x, patchY, pw, 32);
            continue;
        }
        const double k = std::sqrt(i / 7.0) * pitch;
        if (!(k > 0))
            continue;
        const double inset = (pitch - k) / 2;
        for (int row = 0; patchY + row * pitch < patchY + 32 - 0.01; ++row)
            for (int column = 0; x + column * pitch < x + pw - 0.01; ++column)
                canvas.fill(x + column * pitch + inset, patchY + row * pitch + inset, k, k);
    }
    canvas.stroke(64, patchY, 8 * pw, 32);
    return patchY;
}

// Returns the baseline the next line would take, which the footer must stay below.
double drawTextSamples(LabelCanvas& canvas, double ty)
{
    for (int size : { 14, 10, 8, 6 }) {
        if (!(ty > 22))
            break;
        canvas.text("Text " + std::to_string(size) + " pt: ÀÉÎÕÜ àéîõü 0123456789", 20, ty, size);
        ty -= size + 6;
    }
    return ty;
}

// The last line always sits at 32; lines stop at the first one that would reach into the samples.
void drawFooter(LabelCanvas& canvas, const std::vector<std::string>& lines, double ty)
{
    const size_t m = lines.size();
    double baseline = 32 + 12 * (m > 0 ? static_cast<double>(m - 1) : 0);
    for (size_t i = 0; i < m; ++i, baseline -= 12) {
        if (!(baseline < ty && baseline > 26))
            return;
        const bool last = i + 1 == m;
        canvas.text(lines[i], 20, baseline, last ? 8 : 7, last);
    }
}

void drawTestLabel(cairo_t* cr, double w, double h, const std::vector<std::string>& footer, PrinterProfile profile)
{
    LabelCanvas canvas(cr);
    canvas.stroke(10, 10, w - 20, h - 20);
    canvas.triangle(w / 2, h - 18, w / 2 - 12, h - 34, w / 2 + 12, h - 34);
    const double versionY = drawHeading(canvas, w, h, profile);
    const double checkerY = drawBarRow(canvas, w, h, versionY) - 12;
    drawCheckerboard(canvas, checkerY);
    const double patchY = drawGreyPatches(canvas, w, checkerY);
    const double ty = drawTextSamples(canvas, patchY - 18);
    drawFooter(canvas, footer, ty);
    canvas.text("BOTTOM", w / 2 - 18, 16, 8, true);
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    // An exception must not cross cairo's C frames.
    try {
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    } catch (...) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

} // namespace

std::vector<std::uint8_t> makeTestPDF(
    const LabelSize& label, bool onA4, const std::vector<std::string>& settings, PrinterProfile profile)
{
    const double w = label.w * pointsPerMM;
    const double h = label.h * pointsPerMM;
    // No page can hold a label of no size or an endless one, and the bar and dot loops would not end.
    for (double side : { w, h })
        if (!(side > 0 && side <= largestPageSide))
            return {};
    const double pageW = onA4 ? a4Width : w;
    const double pageH = onA4 ? a4Height : h;
    std::vector<std::uint8_t> bytes;
    const Surface surface(
        cairo_pdf_surface_create_for_stream(appendBytes, &bytes, pageW, pageH), cairo_surface_destroy);
    const Context cr(cairo_create(surface.get()), cairo_destroy);
    cairo_translate(cr.get(), 0, pageH);
    cairo_scale(cr.get(), 1, -1);
    if (onA4) {
        // The turned label's top left corner lies 36 points from the sheet's left and top edges.
        cairo_translate(cr.get(), 36 + h, a4Height - 36 - w);
        cairo_rotate(cr.get(), std::numbers::pi / 2);
    }
    drawTestLabel(cr.get(), w, h, settings, profile);
    const bool drawn = cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_finish(surface.get());
    if (!drawn || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return {};
    return bytes;
}

std::vector<std::string> testLabelFooter(const Options& options)
{
    return {
        "Darkness " + std::to_string(options.density) + " · Speed " + std::to_string(options.speed) + " · Crop and Fit "
            + (options.trim ? "on" : "off"),
        "Print from any app: Ctrl+P › " + options.profile.name() + " (Bluetooth)",
    };
}

} // namespace dotwren
