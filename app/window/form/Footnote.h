#pragma once

#include <QString>

class QLabel;

namespace dotwren {

// The small dimmed text under a form section, wrapped at the section's full width.
QLabel* footnote(const QString& text);

} // namespace dotwren
