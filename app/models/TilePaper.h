#pragma once

#include <QRectF>
#include <QSize>

namespace dotwren {

// The paper a batch tile shows, in its box: the model renders previews at this size and the tile
// paints them there.
struct TilePaper {
    // The box every tile reserves, whatever the label's shape.
    static constexpr QSize box { 164, 208 };

    // As wide as the box allows, at the bottom centre, at least one pixel high; aspect is the label's
    // width divided by its height.
    static QRectF rect(double aspect);
};

} // namespace dotwren
