#pragma once

#include <QList>
#include <QUrl>

#include <string>
#include <vector>

namespace dotwren {

// The file locations of paths given on the command line, in order.
QList<QUrl> fileUrls(const std::vector<std::string>& paths);

} // namespace dotwren
