#pragma once

#include "app/tray/StatusImage.h"

namespace dotwren {

// The tray's pictures: the icon theme's own where it has one (made for panels), else the project's
// symbol in a dark shade with a light halo, which reads on light and dark panels. The badge is orange.
QImage traySymbol(const QString& name, int pixels);

} // namespace dotwren
