#pragma once

#include <QString>
#include <QWidget>

namespace dotwren {

// A small indeterminate progress indicator beside a paragraph.
QWidget* busyRow(const QString& text);

} // namespace dotwren
