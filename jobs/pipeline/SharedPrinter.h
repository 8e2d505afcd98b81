#pragma once

#include "core/settings/Options.h"
#include "links/connection/PrinterConnection.h"

#include <memory>

namespace dotwren {

// The process-wide printer connection for the options' printer model and device-name filter: the
// one already made when both are the same, else a new one that replaces it. A replaced connection is
// not disconnected (every job closes its link) and lives on while a caller still holds it.
std::shared_ptr<PrinterConnection> sharedPrinter(const Options& opts);

} // namespace dotwren
