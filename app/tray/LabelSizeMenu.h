#pragma once

#include "core/settings/LabelSize.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace dotwren {

// "Labels: " with the matching table entry's name, else the size itself in millimetres.
QString labelItemTitle(const LabelSize& loaded);

// The submenu of the table's label sizes under its heading, the loaded one checked. Each entry carries
// its size's stored name as its data and is handed to choose when picked.
QMenu* makeLabelSizeMenu(const LabelSize& loaded, const std::function<void(QAction*)>& choose);

} // namespace dotwren
