/*
 * Keeps only a drop's local-file URLs and, when any remain, queues the callback with them to run
 * on the main thread.
 */
#include "app/models/DroppedFiles.h"

#include "core/base/MainQueue.h"

#include <QMimeData>

namespace dotwren {

bool loadDroppedFiles(const QMimeData& drop, std::function<void(QList<QUrl>)> then)
{
    QList<QUrl> files;
    for (const QUrl& url : drop.urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    if (files.isEmpty())
        return false;
    runOnMain([files = std::move(files), then = std::move(then)] { then(files); });
    return true;
}

} // namespace dotwren
