#pragma once

#include <cairo.h>

namespace dotwren {

struct PageSize {
    double width = 0;
    double height = 0;
};

// One page that can be drawn: a PDF page or a decoded image.
class PageSource {
public:
    virtual ~PageSource() = default;

    // The page's width and height in page units.
    virtual PageSize size() const = 0;
    // How many printer dots one page unit is worth.
    virtual double dotsPerUnit() const = 0;
    // Draws the page into a context whose user space is in page units, origin at the bottom left,
    // the page filling (0, 0) to size().
    virtual void draw(cairo_t* context) const = 0;
};

} // namespace dotwren
