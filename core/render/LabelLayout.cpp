#include "core/render/LabelLayout.h"

#include "core/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dotwren {

namespace {

// A label longer than this (two metres) is drawn scaled down into it: bitmaps stay allocatable.
constexpr int maxLabelDots = 16384;

struct PageInMM {
    double width;
    double height;
    double maxMM;

    // Pages no wider than the print head, with a little slack, print at their own size.
    bool fitsHead() const { return width <= maxMM; }
};

PageInMM pageInMM(const PageSource& page, const Options& opts)
{
    const PageSize size = page.size();
    const double d = page.dotsPerUnit();
    return { size.width * d * 0.125, size.height * d * 0.125, opts.profile.maxWidthDots() * 0.125 + 2.0 };
}

// Millimetres to whole dots, halves away from zero, within 0 to cap.
int roundedDots(double mm, int cap)
{
    const double dots = std::round(mm * dotsPerMM);
    if (!(dots > 0))
        return 0;
    return int(std::min(dots, double(cap)));
}

LabelSize labelSize(const PageInMM& page, const Options& opts)
{
    if (opts.label)
        return *opts.label;
    return page.fitsHead() ? LabelSize { page.width, page.height } : opts.fallbackLabel;
}

} // namespace

LabelLayout LabelLayout::of(const PageSource& page, const Options& opts, const PageRect& content)
{
    const PageInMM mm = pageInMM(page, opts);
    const LabelSize label = labelSize(mm, opts);
    const int a = roundedDots(label.w, opts.profile.maxWidthDots());
    LabelLayout layout { std::max(a, 1), std::max(roundedDots(label.h, maxLabelDots), 1), content, false };
    if (opts.autoRotate && layout.width != layout.height) {
        const PageSize size = page.size();
        const double basisW = mm.fitsHead() ? size.width : content.width;
        const double basisH = mm.fitsHead() ? size.height : content.height;
        layout.turned = std::abs(basisW - basisH) > 1 && (basisW > basisH) != (a > layout.height);
    }
    return layout;
}

void LabelLayout::apply(cairo_t* context) const
{
    const double drawnW = turned ? content.height : content.width;
    const double drawnH = turned ? content.width : content.height;
    const double s = std::min(width / drawnW, height / drawnH);
    // Content drawn thinner than a dot is a line: it is drawn one dot thick, as a stroke is.
    const double across = drawnW * s < 1 ? 1 / drawnW : s;
    const double down = drawnH * s < 1 ? 1 / drawnH : s;
    cairo_translate(context, (width - drawnW * across) / 2, (height - drawnH * down) / 2);
    cairo_scale(context, across, down);
    if (turned) {
        // A quarter turn clockwise: the page's left edge along the top, its top edge along the right.
        cairo_translate(context, 0, content.width);
        cairo_rotate(context, -std::numbers::pi / 2);
    }
    cairo_translate(context, -content.x, -content.y);
    cairo_rectangle(context, content.x, content.y, content.width, content.height);
    cairo_clip(context);
}

} // namespace dotwren
