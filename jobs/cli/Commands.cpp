#include "jobs/cli/Commands.h"

#include "core/base/Failure.h"
#include "core/base/FileBytes.h"
#include "core/base/Log.h"
#include "core/base/UserError.h"
#include "core/base/Version.h"
#include "core/render/TestLabel.h"
#include "core/settings/Ppd.h"
#include "jobs/cli/HelpText.h"
#include "jobs/cli/PrinterCommands.h"
#include "jobs/cli/StandardOutput.h"
#include "jobs/cli/StopSignals.h"
#include "jobs/system/Setup.h"

#include <QCoreApplication>

#include <cstdlib>
#include <functional>
#include <map>
#include <unistd.h>

namespace dotwren {

namespace {

// Every job writes its files there: a folder that cannot take them would fail each job with a
// line only the log shows, so the server does not start.
void checkDryRunFolder(const std::string& folder)
{
    std::string probe = folder + "/.dotwren-XXXXXX";
    const int file = mkstemp(probe.data());
    if (file < 0)
        fail("Cannot write in " + folder);
    close(file);
    unlink(probe.c_str());
}

int startApp(CommandLine& line, AppStart runApp)
{
    line.opts.files = line.positional;
    if (line.opts.dryRunDir)
        checkDryRunFolder(*line.opts.dryRunDir);
    runApp(line.opts);
    return 0;
}

LabelSize labelOf(const Options& opts) { return opts.label.value_or(opts.fallbackLabel); }

void printPpd(CommandLine& line) { printOut(ppd(labelOf(line.opts), line.opts.profile)); }

// Anything but "off" switches the login item on, for the port given; a failure is logged there and not
// reported here.
void setLoginItem(CommandLine& line)
{
    const bool off = !line.positional.empty() && line.positional.front() == "off";
    Setup::setOpensAtLogin(!off, line.opts.port);
}

// An empty document means cairo could not make one; writing it would report a failure as success.
void makeTestPdf(CommandLine& line)
{
    if (line.positional.empty())
        throw Failure("usage: dotwren make-test-pdf FILE [--label 100x150] [--a4]");
    const std::string& path = line.positional.front();
    const std::vector<std::uint8_t> pdf = makeTestPDF(labelOf(line.opts), line.opts.a4, {}, line.opts.profile);
    if (pdf.empty())
        throw Failure("Cannot create " + path);
    writeFileBytes(path, pdf);
}

using Command = std::function<void(CommandLine&)>;

const std::map<std::string, Command, std::less<>>& commandTable()
{
    static const std::map<std::string, Command, std::less<>> table {
        { "version", [](CommandLine&) { printLine(appVersion); } },
        { "help", [](CommandLine&) { printLine(helpText()); } },
        { "ppd", printPpd },
        { "make-test-pdf", makeTestPdf },
        { "print", printFiles },
        { "test", printTestLabel },
        { "selftest", printSelfTest },
        { "scan", scanDevices },
        { "login-item", setLoginItem },
    };
    return table;
}

// A failure is logged with its text (a UserError's names its details too) and gives status 1. The
// process is not ended here: the caller's Qt objects, the system bus among them, must outlive the
// wait for closing links.
int runReportingFailure(const Command& command, CommandLine& line)
{
    try {
        command(line);
        return 0;
    } catch (const UserError& error) {
        say("Error: " + error.description());
    } catch (const Failure& failure) {
        say("Error: " + failure.description);
    } catch (const std::exception& error) {
        say("Error: " + std::string(error.what()));
    }
    return 1;
}

// The Bluetooth transports' threads run Qt event loops, which need the application object. The links
// this process asked BlueZ to close are waited for as the application object goes, while the bus is
// still there.
int runWithApplication(const Command& command, CommandLine& line)
{
    int qtArgc = 1;
    char qtName[] = "dotwren";
    char* qtArgv[] = { qtName, nullptr };
    const QCoreApplication application(qtArgc, qtArgv);
    const StopSignals stopSignals;
    return runReportingFailure(command, line);
}

} // namespace

int runCommand(CommandLine line, AppStart runApp)
{
    if (line.command == "app" || line.command == "serve")
        return startApp(line, runApp);
    const auto command = commandTable().find(line.command);
    if (command == commandTable().end()) {
        printLine(helpText());
        return 2;
    }
    const int status = runWithApplication(command->second, line);
    StopSignals::endIfCaught();
    return status;
}

} // namespace dotwren
