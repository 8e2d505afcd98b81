#pragma once

#include <QVBoxLayout>

namespace dotwren {

// The vertical stack every step view is built on: leading-aligned, no margins, the given spacing.
QVBoxLayout* stepLayout(QWidget* owner, int spacing);

// The same, after removing what the widget showed before.
QVBoxLayout* freshStepLayout(QWidget* owner, int spacing);

} // namespace dotwren
