#pragma once

#include <QFont>

namespace dotwren {

// The system font at a size given in the points of the layouts. The desktop's body size stands for
// 13 points and the other sizes keep their ratio to it.
QFont uiFont(double points, QFont::Weight weight = QFont::Normal);

// The desktop's fixed-width font, sized the same way.
QFont uiMonospaceFont(double points);

} // namespace dotwren
