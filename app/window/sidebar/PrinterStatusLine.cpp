/*
 * Picks the sidebar's printer status text in a fixed order. A running activity wins; at idle the
 * connect state is asked, and only its Idle, Found and Connected cases fall through to the resting
 * line of last error, remembered printer or not set up.
 */
#include "app/window/sidebar/PrinterStatusLine.h"

#include "app/models/AppModel.h"
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"

namespace dotwren {

namespace {

const QString connectingText = QStringLiteral("Connecting…");

QString printingLine(const Activity& activity)
{
    // A single-page job shows plain "Printing"; index 2 of total 3 shows "Printing 2 of 3".
    if (activity.total() < 2)
        return QStringLiteral("Printing");
    return QStringLiteral("Printing %1 of %2").arg(activity.index()).arg(activity.total());
}

// At idle: the last error, else the remembered printer's model, else nothing set up.
QString restingLine(const AppModel& model)
{
    if (model.lastError())
        return QString::fromStdString(model.lastError()->title);
    // A remembered printer name chooses this line, but the text shows the profile name read from
    // Settings.
    if (model.printerName())
        return QStringLiteral("Ready · ") + QString::fromStdString(Settings::profile().name());
    return QStringLiteral("Not set up");
}

QString searchLine(const AppModel& model, const ConnectState& connect)
{
    // Connecting comes before a failure and a failure before searching; every other connect case
    // goes to the resting line.
    if (std::holds_alternative<ConnectState::Connecting>(connect.value))
        return connectingText;
    if (const auto* failed = std::get_if<ConnectState::Failed>(&connect.value))
        return QString::fromStdString(failed->title);
    if (std::holds_alternative<ConnectState::Searching>(connect.value))
        return QStringLiteral("Searching…");
    return restingLine(model);
}

} // namespace

QString printerStatusLine(const AppModel& model, const WizardModel& printer)
{
    const Activity& activity = model.activity();
    // Connecting and checking share one text; idle leaves the switch for the search line.
    switch (activity.kind()) {
    case Activity::Kind::preparing:
        return QStringLiteral("Preparing…");
    case Activity::Kind::printing:
        return printingLine(activity);
    case Activity::Kind::connecting:
    case Activity::Kind::checking:
        return connectingText;
    case Activity::Kind::idle:
        break;
    }
    return searchLine(model, printer.connect());
}

} // namespace dotwren
