/*
 * Resolves the freedesktop base folders from the environment, falling back to a path below the
 * home folder.
 */
#include "core/base/XdgFolders.h"

#include <QDir>

#include <cstdlib>

namespace dotwren {

namespace {

std::string folder(const char* variable, const char* defaultBelowHome)
{
    const char* configured = std::getenv(variable);
    // A variable set to nothing counts as unset and falls back to the default below home.
    if (configured && *configured)
        return configured;
    return (QDir::homePath() + QLatin1Char('/') + QLatin1String(defaultBelowHome)).toStdString();
}

} // namespace

std::string configHome() { return folder("XDG_CONFIG_HOME", ".config"); }

std::string dataHome() { return folder("XDG_DATA_HOME", ".local/share"); }

std::string stateHome() { return folder("XDG_STATE_HOME", ".local/state"); }

std::string logFilePath() { return stateHome() + "/dotwren/dotwren.log"; }

} // namespace dotwren
