#pragma once

#include <algorithm>

namespace dotwren {

// A rectangle in page units, origin at the bottom left of the page.
struct PageRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    PageRect grownBy(double margin) const
    {
        return { x - margin, y - margin, width + 2 * margin, height + 2 * margin };
    }

    // The common part of two rectangles; empty (zero size) when they do not meet.
    PageRect intersected(const PageRect& other) const
    {
        const double left = std::max(x, other.x);
        const double bottom = std::max(y, other.y);
        const double right = std::min(x + width, other.x + other.width);
        const double top = std::min(y + height, other.y + other.height);
        if (!(right > left && top > bottom))
            return { left, bottom, 0, 0 };
        return { left, bottom, right - left, top - bottom };
    }

    bool operator==(const PageRect&) const = default;
};

} // namespace dotwren
