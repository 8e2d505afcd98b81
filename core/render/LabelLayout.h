#pragma once

#include "core/render/PageRect.h"
#include "core/render/PageSource.h"
#include "core/settings/Options.h"

#include <cairo.h>

namespace dotwren {

// Where a page goes on its label: the label's size in dots, the part of the page that is drawn,
// and whether it is turned a quarter turn clockwise.
struct LabelLayout {
    int width = 1; // dots across the print head
    int height = 1; // dots along the feed
    PageRect content;
    bool turned = false;

    // The layout that draws the content rectangle of the page (all of it when not trimming); the
    // label's size does not depend on the content.
    static LabelLayout of(const PageSource& page, const Options& opts, const PageRect& content);

    // Sets the context's user space (the label's, in dots, origin at the bottom left) so that the
    // content, scaled to fit and centred, is drawn in page units, and clips to the content.
    void apply(cairo_t* context) const;
};

} // namespace dotwren
