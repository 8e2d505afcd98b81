#pragma once

#include <QColor>

namespace dotwren::test {

// The contrast ratio of two opaque colours as the web's accessibility guidelines define it: from 1 (the
// same) to 21 (black on white); body text needs 4.5.
double contrastRatio(const QColor& a, const QColor& b);

} // namespace dotwren::test
