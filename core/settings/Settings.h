#pragma once

#include "core/base/Uuid.h"
#include "core/settings/LabelSize.h"
#include "core/settings/PrinterProfile.h"
#include "core/settings/SettingsStore.h"

#include <optional>
#include <string>

namespace dotwren {

// The persisted settings. Nothing is cached: every read goes to the store, every write stores at once,
// and a missing or mistyped value falls back to its default.
class Settings {
public:
    Settings() = delete;

    static SettingsStore store();

    static PrinterProfile profile();
    static void setProfile(PrinterProfile profile);
    static LabelSize label();
    static void setLabel(const LabelSize& size);
    static bool trim();
    static void setTrim(bool on);
    static int density();
    static void setDensity(int density);
    static int speed();
    static void setSpeed(int speed);
    static bool dither();
    static void setDither(bool on);
    static bool setupFinished();
    static void setSetupFinished(bool finished);
    static bool setupDismissed();
    static void setSetupDismissed(bool dismissed);

    // The printer remembered for the profile that Settings::profile() holds at the moment.
    static std::optional<Uuid> printerID();
    static void setPrinterID(const std::optional<Uuid>& id);
    static std::optional<std::string> printerName();
    static void setPrinterName(const std::optional<std::string>& name);

    static std::optional<Uuid> savedPrinterID(PrinterProfile profile);
    static void rememberPrinter(const Uuid& id, const std::string& name, PrinterProfile profile);
};

} // namespace dotwren
