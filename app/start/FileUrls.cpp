/*
 * Turns each command-line path into a local file URL, in the given order; no paths give an empty
 * list.
 */
#include "app/start/FileUrls.h"

namespace dotwren {

QList<QUrl> fileUrls(const std::vector<std::string>& paths)
{
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    return urls;
}

} // namespace dotwren
