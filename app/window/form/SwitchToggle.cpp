/*
 * Draws a checkable button as a 34 by 20 track with a round knob; the checked state comes from
 * QAbstractButton, so clicks and the space key toggle it without more code.
 */
#include "app/window/form/SwitchToggle.h"

#include "app/kit/Colors.h"
#include "app/models/Color.h"

#include <QPainter>

namespace dotwren {

namespace {

constexpr QSize trackSize { 34, 20 };
constexpr int knobInset = 2;

} // namespace

SwitchToggle::SwitchToggle(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchToggle::sizeHint() const { return trackSize; }

void SwitchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dims the whole drawing, track, knob and focus ring alike.
    if (!isEnabled())
        painter.setOpacity(0.45);
    // The track keeps its fixed size and is centred vertically when the widget is taller than 20.
    const QRectF track(QPointF(0, (height() - trackSize.height()) / 2.0), QSizeF(trackSize));
    const QColor off = Colors::withOpacity(palette().color(QPalette::WindowText), 0.22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Color::brand(palette()) : off);
    const double radius = track.height() / 2;
    painter.drawRoundedRect(track, radius, radius);

    // The knob is 20 - 2 * 2 = 16 across; on a track from 0 to 34 it sits at x = 2 when off and at
    // 34 - 2 - 16 = 16 when on.
    const double knob = track.height() - 2 * knobInset;
    const double x = isChecked() ? track.right() - knobInset - knob : track.left() + knobInset;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + knobInset, knob, knob));
    // The focus ring is drawn one pixel outside the track, with its radius grown to match.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

} // namespace dotwren
