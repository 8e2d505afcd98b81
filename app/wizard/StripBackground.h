#pragma once

#include <QColor>
#include <QPalette>

namespace dotwren {

// The colour of the assistant's status band in the light or dark look of the palette.
QColor stripBackground(const QPalette& palette);

} // namespace dotwren
