/*
 * Reads and writes each setting through a fresh SettingsStore, converting between stored text and
 * typed values. Most readers accept only the form written here, or a value in a given range, and
 * otherwise return a fixed default. The dither and setup flags use a looser conversion that also
 * takes "yes" and numbers. Printer keys are per profile: munbyn uses the bare key, and the others
 * prefix it with their raw value. Changing the profile therefore changes which remembered printer
 * is read.
 */
#include "core/settings/Settings.h"

#include "core/settings/LabelSizeText.h"

#include <QString>

#include <charconv>
#include <limits>

namespace dotwren {

namespace {

// The stored text of a boolean or integer written by this program.
std::string storedBool(bool value) { return value ? "true" : "false"; }

// A value that is a boolean, as written by this program; anything else is not.
std::optional<bool> storedBoolean(const std::optional<std::string>& text)
{
    // The match is exact and case-sensitive: "True" or "1" is not a boolean here, so trim falls
    // back to true.
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return std::nullopt;
}

// A leading '+' is skipped here because from_chars does not accept it. The whole text must be
// consumed, so "12 " and "12abc" give nullopt, as does a value beyond long long.
std::optional<long long> storedInteger(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return std::nullopt;
    const char* begin = text->data();
    if (*begin == '+')
        ++begin;
    long long value = 0;
    const auto [end, error] = std::from_chars(begin, text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size())
        return std::nullopt;
    return value;
}

std::optional<int> storedInt(const std::optional<std::string>& text)
{
    const std::optional<long long> value = storedInteger(text);
    // The value narrows to int only when it fits; "3000000000" parses as a long long but gives
    // nullopt here.
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*value);
}

// A stored integer that a printer takes; a value outside the range counts as one of the wrong kind.
std::optional<int> storedIntIn(const std::optional<std::string>& text, int lowest, int highest)
{
    const std::optional<int> value = storedInt(text);
    // For example, a stored density of "20" with range 1–15 gives nullopt, so density() returns 8.
    if (!value || *value < lowest || *value > highest)
        return std::nullopt;
    return value;
}

// The suite's boolean conversion: "true"/"yes" in any case or a non-zero number; a missing key is false.
bool convertedBool(const std::optional<std::string>& text)
{
    if (!text)
        return false;
    const QString lower = QString::fromStdString(*text).trimmed().toLower();
    if (lower == QLatin1String("true") || lower == QLatin1String("yes"))
        return true;
    return lower.toDouble() != 0;
}

std::string printerKey(const std::string& base, PrinterProfile profile)
{
    // Base "printerID" with phomemo520 gives "phomemo-d520bt.printerID"; with munbyn it stays
    // "printerID".
    if (profile == PrinterProfile::munbyn)
        return base;
    return profile.rawValue() + "." + base;
}

// A new store is built for each call, so nothing carries over between reads.
std::optional<std::string> read(const std::string& key) { return Settings::store().string(key); }
void write(const std::string& key, const std::string& value) { Settings::store().setString(key, value); }

} // namespace

SettingsStore Settings::store() { return SettingsStore(); }

PrinterProfile Settings::profile()
{
    const std::optional<std::string> raw = read("profile");
    if (!raw)
        return PrinterProfile::munbyn;
    // A missing key and an unknown raw value both give munbyn.
    return PrinterProfile::fromRawValue(*raw).value_or(PrinterProfile::munbyn);
}

void Settings::setProfile(PrinterProfile profile) { write("profile", profile.rawValue()); }

LabelSize Settings::label()
{
    const std::optional<std::string> text = read("label");
    // Text that parseSize rejects falls back to defaultLabel(), the same as a missing key.
    if (text)
        if (const std::optional<LabelSize> size = parseSize(*text))
            return *size;
    return defaultLabel();
}

void Settings::setLabel(const LabelSize& size) { write("label", sizeName(size)); }

// The setters below write any int they get; a value outside the range reads back as the default
// (density 8, speed 4).
bool Settings::trim() { return storedBoolean(read("trim")).value_or(true); }
void Settings::setTrim(bool on) { write("trim", storedBool(on)); }
int Settings::density() { return storedIntIn(read("density"), 1, 15).value_or(8); }
void Settings::setDensity(int density) { write("density", std::to_string(density)); }
int Settings::speed() { return storedIntIn(read("speed"), 1, 6).value_or(4); }
void Settings::setSpeed(int speed) { write("speed", std::to_string(speed)); }
// These three flags are written as "true"/"false" but read with convertedBool, so a missing key
// means false.
bool Settings::dither() { return convertedBool(read("dither")); }
void Settings::setDither(bool on) { write("dither", storedBool(on)); }
bool Settings::setupFinished() { return convertedBool(read("setupFinished")); }
void Settings::setSetupFinished(bool finished) { write("setupFinished", storedBool(finished)); }
bool Settings::setupDismissed() { return convertedBool(read("setupDismissed")); }
void Settings::setSetupDismissed(bool dismissed) { write("setupDismissed", storedBool(dismissed)); }

// profile() is read on each call, so the result follows the current profile.
std::optional<Uuid> Settings::printerID() { return savedPrinterID(profile()); }

void Settings::setPrinterID(const std::optional<Uuid>& id)
{
    const std::string key = printerKey("printerID", profile());
    // An empty optional deletes the key instead of storing empty text.
    if (id)
        write(key, id->text());
    else
        store().remove(key);
}

std::optional<std::string> Settings::printerName() { return read(printerKey("printerName", profile())); }

void Settings::setPrinterName(const std::optional<std::string>& name)
{
    const std::string key = printerKey("printerName", profile());
    if (name)
        write(key, *name);
    else
        store().remove(key);
}

// Takes the profile explicitly rather than the current one, and returns Uuid::parse's result for
// the stored text.
std::optional<Uuid> Settings::savedPrinterID(PrinterProfile profile)
{
    const std::optional<std::string> text = read(printerKey("printerID", profile));
    if (!text)
        return std::nullopt;
    return Uuid::parse(*text);
}

void Settings::rememberPrinter(const Uuid& id, const std::string& name, PrinterProfile profile)
{
    // These are two separate store writes, each reaching the file on its own.
    write(printerKey("printerID", profile), id.text());
    write(printerKey("printerName", profile), name);
}

} // namespace dotwren
