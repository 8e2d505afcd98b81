#pragma once

#include "app/models/TilePaper.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

namespace dotwren {

// One preview tile of the batch grid: a page ready to print, a file still rendering, or one that failed.
// The grid's delegate paints it; the geometry lives here so that labels of every shape share one baseline.
struct LabelTile {
    enum class Content { image, rendering, failed };

    static constexpr QSize box = TilePaper::box;
    static constexpr int removeButtonSize = 18;
    static constexpr int captionSpacing = 10;

    Content content = Content::rendering;
    QImage image;
    // The label's width divided by its height.
    double aspect = 1;
    QString title;
    // Empty when the tile has none.
    QString detail;
    bool included = true;
    // Why a failed file cannot be printed, shown as the tile's tooltip and read as its description; empty
    // otherwise.
    QString reason;

    // The paper inside the box.
    static QRectF paper(double aspect);
    // The remove button's frame inside the box: its top-right corner 6 right of and 8 above the paper's.
    static QRectF removeButton(double aspect);

    bool isImage() const { return content == Content::image; }
    // Left-out pages are drawn faded; everything else at full strength.
    double paperOpacity() const { return isImage() && !included ? 0.4 : 1.0; }

    QString accessibleName() const;
    QString accessibleValue() const;
    // The context menu's entries in order.
    QStringList menuEntries() const;

    static QString toggleTitle(bool included);
    static const QString removeTitle;
    static const QString removeTooltip;
};

} // namespace dotwren
