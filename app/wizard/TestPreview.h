#pragma once

#include "core/settings/Options.h"

#include <QImage>

namespace dotwren {

// The test label for the options as it will print; a null image when it cannot be rendered.
// Safe on any thread.
QImage renderTestPreview(const Options& opts);

} // namespace dotwren
