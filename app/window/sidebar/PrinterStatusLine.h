#pragma once

#include <QString>

namespace dotwren {

class AppModel;
class WizardModel;

// The sidebar's one-line printer status: a running job first, then the printer search, then the last
// error, a remembered printer or nothing set up.
QString printerStatusLine(const AppModel& model, const WizardModel& printer);

} // namespace dotwren
