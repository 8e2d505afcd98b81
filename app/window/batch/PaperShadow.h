#pragma once

#include <QPixmap>
#include <QSizeF>

namespace dotwren {

// The soft shadow under a sheet of paper: black at 16 %, blurred 6, drawn 2 below the sheet. The pixmap
// reaches margin() beyond the sheet on every side; one is made per size and kept in the pixmap cache.
class PaperShadow {
public:
    PaperShadow() = delete;

    static constexpr int blur = 6;
    static constexpr int offsetY = 2;
    static int margin() { return 2 * blur; }

    static QPixmap pixmap(const QSizeF& paper, qreal devicePixelRatio);
};

} // namespace dotwren
