/*
 * A separator one pixel high that stretches across its layout's width and is filled with the
 * palette's window-text colour at 15 % opacity, so it follows the light or dark palette.
 */
#include "app/kit/Divider.h"

#include "app/kit/Colors.h"

#include <QPainter>

namespace dotwren {

Divider::Divider(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Colors::withOpacity(palette().color(QPalette::WindowText), 0.15));
}

} // namespace dotwren
