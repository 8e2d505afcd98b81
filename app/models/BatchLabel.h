#pragma once

#include "core/base/Uuid.h"
#include "core/render/MonoBitmap.h"

#include <QImage>

#include <memory>

namespace dotwren {

// One rendered page of a batch file: the bitmap that prints and the image that shows it, which share
// their pixels.
struct BatchLabel {
    BatchLabel(int page, std::shared_ptr<const MonoBitmap> bitmap, QImage image)
        : page(page)
        , bitmap(std::move(bitmap))
        , image(std::move(image))
    {
    }

    // New for every label made; a new render of the same page gives a new id.
    Uuid id = Uuid::random();
    // The page's number within its file, from 1.
    int page;
    std::shared_ptr<const MonoBitmap> bitmap;
    QImage image;
};

} // namespace dotwren
