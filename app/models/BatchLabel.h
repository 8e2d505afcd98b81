#pragma once

#include "core/base/Uuid.h"

#include <QImage>

namespace dotwren {

// One rendered page of a batch file as its tile shows it: a preview the size of the tile, drawn from the
// label as it prints. The label itself is not kept; a print renders the page again from its file.
struct BatchLabel {
    BatchLabel(int page, QImage image)
        : page(page)
        , image(std::move(image))
    {
    }

    // New for every label made; a new render of the same page gives a new id.
    Uuid id = Uuid::random();
    // The page's number within its file, from 1.
    int page;
    QImage image;
};

} // namespace dotwren
