#include "app/models/TilePaper.h"

#include <algorithm>

namespace dotwren {

QRectF TilePaper::rect(double aspect)
{
    const double w = std::min(box.height() * aspect, double(box.width()));
    // A label a hundred times wider than high would vanish; keep a visible line.
    const double h = std::max(w / aspect, 1.0);
    return QRectF((box.width() - w) / 2, box.height() - h, w, h);
}

} // namespace dotwren
