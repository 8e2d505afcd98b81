#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class QMimeData;

namespace dotwren {

// Takes the local files out of a drop. False when none of its URLs is a local file; then `then` is never
// called. Otherwise true, and `then` runs exactly once, later on the main thread, with the local files
// in drop order; other URLs are left out.
bool loadDroppedFiles(const QMimeData& drop, std::function<void(QList<QUrl>)> then);

} // namespace dotwren
