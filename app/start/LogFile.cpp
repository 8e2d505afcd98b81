#include "app/start/LogFile.h"

#include <QDir>

#include <cstdlib>

namespace dotwren {

std::string logFilePath()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    const QString folder = state && *state ? QString::fromLocal8Bit(state) : QDir::homePath() + "/.local/state";
    return (folder + "/dotwren/dotwren.log").toStdString();
}

} // namespace dotwren
