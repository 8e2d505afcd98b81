/*
 * Installs and checks the CUPS queue that hands jobs to this process's local socket port, and
 * writes or removes the desktop autostart entry. Whether the queue is installed lives in a
 * never-destroyed cache: refreshPrinterInstalled runs lpstat on a background queue and stores the
 * answer, and a status update goes out only when that answer changes, so the cached readers never
 * wait. installPrinter writes the PPD, runs the lpadmin command through the current
 * PrivilegedRunner, records the profile it installed for and then sets the default page size.
 * After overrideInstalled pins an answer, every later refresh is skipped.
 */
#include "jobs/system/Setup.h"

#include "core/base/Background.h"
#include "core/base/Failure.h"
#include "core/base/Guarded.h"
#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "core/base/UserError.h"
#include "core/base/XdgFolders.h"
#include "core/settings/Media.h"
#include "core/settings/Options.h"
#include "core/settings/Ppd.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/PrivilegedRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cctype>
#include <cmath>

namespace dotwren {

namespace {

// The settings key under which installPrinter records the profile it installed for;
// printerInstalled answers false without asking CUPS when it differs from the current profile.
const char* const installedProfileKey = "installedPrinterProfile";

struct InstalledCache {
    // Empty until a check answers, an install succeeds or an override stores a value.
    Guarded<std::optional<bool>> installed;
    // Set only by overrideInstalled; refreshes test it before starting and again before storing.
    std::atomic<bool> demoOverride { false };
};

// Never destroyed: refreshes on the work queue may still be in lpstat while the process exits.
InstalledCache& cache()
{
    static auto* const instance = new InstalledCache;
    return *instance;
}

// Stores the answer and tells whether it differs from the one before. The old value is compared in place
// rather than handed back: an empty std::optional<bool> never sets its payload, and copying it out to
// compare read that uninitialized byte.
bool storeCached(std::optional<bool> value)
{
    return cache().installed.with([value](std::optional<bool>& cached) {
        const bool changed = cached != value;
        cached = value;
        return changed;
    });
}

std::optional<bool> readCached() { return cache().installed.get(); }

// The views read the flag when the status changes: a new answer redraws them all.
void storeInstalled(bool installed)
{
    // Only a changed answer sends the empty status update, so repeated equal checks redraw
    // nothing.
    if (storeCached(installed))
        StatusCenter::shared().update([](StatusCenter::Snapshot&) {});
}

// A prompting runner's status for a dismissed prompt; installPrinter reads it that way only when
// the runner asksForPassword.
const int promptDismissedStatus = 126;

std::string trimmed(const std::string& text) { return QString::fromStdString(text).trimmed().toStdString(); }

void writePpd(const std::string& path, const std::string& text)
{
    // QSaveFile writes a temporary file that commit puts in place, so a failed write leaves any
    // earlier PPD where it was.
    QSaveFile file(QString::fromStdString(path));
    const QByteArray latin1 = QString::fromStdString(text).toLatin1();
    if (!file.open(QIODevice::WriteOnly) || file.write(latin1) != latin1.size() || !file.commit())
        throw Failure("Cannot write " + path + ": " + file.errorString().toStdString());
}

// A desktop entry's Exec argument: double-quoted, with the characters the format reserves escaped.
QString desktopExecQuoted(const QString& program)
{
    // Example: /opt/a"b gains a backslash before the quote, the backslash is then doubled, and the
    // result is "/opt/a\\"b" with the outer quotes.
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // The file's string escapes apply before the quoting rule: every backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The device address names the port whole: followed by its path, or ending there.
bool devicesNamePort(const std::string& devices, std::uint16_t port)
{
    const std::string address = "socket://127.0.0.1:" + std::to_string(port);
    for (size_t at = devices.find(address); at != std::string::npos; at = devices.find(address, at + 1)) {
        const size_t end = at + address.size();
        if (end == devices.size() || devices[end] == '/' || std::isspace(static_cast<unsigned char>(devices[end])))
            return true;
    }
    return false;
}

// Port 0, where the system picks one (tests, a demonstration), names no port a later start could take.
QString portArguments(std::uint16_t port)
{
    // Example: with any port other than the default or 0, say 9200, the Exec line gains " app
    // --port 9200".
    if (port == Options {}.port || port == 0)
        return {};
    return QStringLiteral(" app --port %1").arg(port);
}

QString autostartPath() { return QString::fromStdString(configHome() + "/autostart/dotwren.desktop"); }

} // namespace

const std::string Setup::queueName = "MUNBYN_ITPP130B";

std::string Setup::queueTitle() { return queueTitle(Settings::profile()); }

std::string Setup::queueTitle(const PrinterProfile& profile) { return profile.name() + " (Bluetooth)"; }

std::string Setup::supportDirectory()
{
    const QString folder = QString::fromStdString(dataHome() + "/Plattix");
    // The result of mkpath goes unchecked; a folder that cannot be made surfaces when writing the
    // PPD fails.
    QDir().mkpath(folder);
    return folder.toStdString();
}

Setup::ToolResult Setup::run(const std::string& tool, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QString::fromStdString(tool), list);
    // No time limit on starting; a tool that cannot start yields -1 with Qt's error text as
    // output.
    if (!process.waitForStarted(-1))
        return { -1, process.errorString().toStdString() };
    // Closing standard input means a tool that reads it sees end of input instead of waiting
    // forever.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray output = process.readAll();
    // A crash reports -1, the same status as a tool that never started.
    const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return { status, QString::fromUtf8(output).toStdString() };
}

std::uint16_t Setup::jobPort() { return appOptions().port; }

bool Setup::printerInstalled(std::uint16_t port)
{
    const std::string installedProfile = Settings::store().string(installedProfileKey).value_or("munbyn-itpp130b");
    // When the key has never been written, the literal default stands in for the installed
    // profile.
    if (installedProfile != Settings::profile().rawValue())
        return false;
    const ToolResult result = run("/usr/bin/lpstat", { "-v", queueName });
    // Both the lpstat status and the device line naming exactly this port are required.
    return result.status == 0 && devicesNamePort(result.output, port);
}

void Setup::refreshPrinterInstalled(std::uint16_t port, std::function<void(bool)> then)
{
    if (cache().demoOverride)
        return;
    // Captured so that an answer computed for a profile the user has since left is dropped.
    const PrinterProfile profile = Settings::profile();
    runInBackground("dotwren.cups", [port, then = std::move(then), profile] {
        const bool installed = printerInstalled(port);
        if (cache().demoOverride || Settings::profile() != profile)
            return;
        storeInstalled(installed);
        if (then)
            runOnMain([then, installed] { then(installed); });
    });
}

bool Setup::printerInstalledCached()
{
    const std::optional<bool> cached = readCached();
    // Unknown counts as installed, so nothing asks for an install before the background check has
    // answered.
    if (!cached) {
        refreshPrinterInstalled();
        return true;
    }
    return *cached;
}

std::optional<bool> Setup::printerInstalledIfKnown() { return readCached(); }

void Setup::invalidatePrinterCache()
{
    // Clearing publishes nothing; the refresh that follows publishes its answer, since any answer
    // differs from an empty one.
    storeCached(std::nullopt);
    refreshPrinterInstalled();
}

void Setup::overrideInstalled(bool installed)
{
    // Stored without a status update; the flag then stops every later refresh from replacing the
    // value.
    storeCached(installed);
    cache().demoOverride = true;
}

bool Setup::isComplete()
{
    const std::optional<bool> cached = readCached();
    // Only a known false blocks; unknown starts a check and leaves the answer to whether a printer
    // ID is saved.
    if (cached == false)
        return false;
    if (!cached)
        refreshPrinterInstalled();
    return Settings::printerID().has_value();
}

std::string shellQuoted(const std::string& text)
{
    // Example: it's becomes 'it'\''s', closing the quote, adding an escaped quote and reopening.
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string Setup::installCommand(const std::string& description, std::uint16_t port, const std::string& ppdPath)
{
    // The URI suffix spares every job the socket backend's SNMP query; the text before it is what
    // printerInstalled looks for.
    return "/usr/sbin/lpadmin -x " + queueName + " 2>/dev/null; /usr/sbin/lpadmin -p " + queueName + " -E -D "
        + shellQuoted(description) + " -L 'Bluetooth' -v socket://127.0.0.1:" + std::to_string(port)
        + "/?snmp=false -P " + shellQuoted(ppdPath) + " -o printer-is-shared=false";
}

void Setup::installPrinter(std::uint16_t port)
{
    const PrinterProfile profile = Settings::profile();
    const std::string ppdPath = supportDirectory() + "/munbyn.ppd";
    // The PPD must be on disk before the command runs, since lpadmin -P reads it from this path.
    writePpd(ppdPath, ppd(Settings::label(), profile));

    const std::shared_ptr<PrivilegedRunner> runner = PrivilegedRunner::current();
    const ToolResult result = runner->run(installCommand(profile.name() + " (Bluetooth)", port, ppdPath));
    if (result.status == 0) {
        // Recording the profile before storeInstalled lets a later printerInstalled pass its
        // profile check.
        Settings::store().setString(installedProfileKey, profile.rawValue());
        say("Printer queue " + queueName + " added");
        storeInstalled(true);
        syncDefaultPageSize();
        return;
    }
    // With a root runner 126 is the shell's own status, so it falls through to the general
    // failure.
    if (result.status == promptDismissedStatus && runner->asksForPassword())
        throw CancelledByUser();
    const std::string output = trimmed(result.output);
    say("Printer queue " + queueName + " not added: status " + std::to_string(result.status)
        + (output.empty() ? "" : ": " + output));
    // The trimmed output goes both to the log and into the error's details.
    throw UserError::printerNotAdded.withDetails(output);
}

void Setup::syncDefaultPageSize()
{
    const LabelSize label = Settings::label();
    for (const Media& media : labelMedia()) {
        const LabelSize size = media.mm();
        // Example: a 40 x 30 mm label matches 40.2 x 29.8 mm media but not 40.6 x 30; only the
        // first match is applied.
        if (std::fabs(size.w - label.w) < 0.5 && std::fabs(size.h - label.h) < 0.5) {
            const std::string key = media.key;
            // Fire and forget: lpoptions' status is never read, and when no media matches nothing
            // changes.
            runInBackground("dotwren.cups", [key] {
                run("/usr/bin/lpoptions", { "-p", queueName, "-o", "PageSize=" + key });
            });
            return;
        }
    }
}

bool Setup::opensAtLogin() { return QFile::exists(autostartPath()); }

bool Setup::setOpensAtLogin(bool on, std::uint16_t port)
{
    const QString path = autostartPath();
    if (!on) {
        // Turning the item off succeeds when the file is already absent.
        if (QFile::exists(path) && !QFile::remove(path)) {
            say("Login item: cannot remove " + path.toStdString());
            return false;
        }
        return true;
    }
    // Empty once the file was replaced, unless asked for at start (Qt keeps its first answer).
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty()) {
        say("Login item: this program’s file is gone, as after an update; start Dotwren again");
        return false;
    }
    // The autostart folder may not exist yet; QSaveFile does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // Example Exec value: "/usr/bin/dotwren" app --port 9200, the port part left out for the
    // default port.
    const QByteArray entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Dotwren\n"
                                            "Comment=Bluetooth label printing\nExec=%1\nIcon=printer\n"
                                            "Terminal=false\nX-GNOME-Autostart-enabled=true\n")
                                 .arg(desktopExecQuoted(program) + portArguments(port))
                                 .toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit()) {
        say("Login item: " + file.errorString().toStdString());
        return false;
    }
    return true;
}

} // namespace dotwren
