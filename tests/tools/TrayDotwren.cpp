// The status item on a real display, for the tray tests only: a MenuBarController as the desktop
// application makes it, over a simulated MUNBYN printer "ITPP130B-5C2E", with the queue counted as
// installed. It reports on standard error, one line each:
//   "status item made" (on Wayland only once a panel's watcher is on the bus); "tray available", then
//   "icon at X Y W H" once the tray has placed the icon (both only where the tray reports them);
//   "menu opened, header first: yes|no, error seen: yes|no", then "item TEXT at X Y" for each item;
//   "termination requested"; "print window opened"; "labels printed N".
// It reads commands on standard input: "error" records an unseen error ("error recorded"); "grab PATH"
// saves the screen ("screen saved").
// Options: --show-menu (open the menu by itself after a second), --port N.

#include "app/kit/PrintWindowLink.h"
#include "app/kit/Termination.h"
#include "app/start/AppIdentity.h"
#include "app/tray/MenuBarController.h"
#include "app/tray/MenuController.h"
#include "core/render/RenderChild.h"
#include "core/settings/Settings.h"
#include "jobs/status/StatusCenter.h"
#include "jobs/system/Setup.h"
#include "links/base/TimeScale.h"
#include "tests/support/SimBleRadio.h"
#include "tests/support/SimulatedMunbyn.h"

#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidgetAction>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace dotwren;
using namespace dotwren::test;

namespace {

void report(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void reportMenu(QMenu& menu)
{
    const bool headerFirst = !menu.actions().isEmpty() && qobject_cast<QWidgetAction*>(menu.actions().first());
    const bool seen = StatusCenter::shared().snapshot().errorSeen;
    report(
        QString("menu opened, header first: %1, error seen: %2").arg(headerFirst ? "yes" : "no", seen ? "yes" : "no"));
    // The menu places its items once it is shown.
    QTimer::singleShot(100, &menu, [&menu] {
        for (QAction* item : menu.actions())
            if (!item->isSeparator() && !qobject_cast<QWidgetAction*>(item)) {
                const QPoint centre = menu.mapToGlobal(menu.actionGeometry(item).center());
                report(QString("item %1 at %2 %3").arg(item->text()).arg(centre.x()).arg(centre.y()));
            }
    });
}

void runCommand(const std::string& line)
{
    if (line == "error") {
        StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
            snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), UserError::noResponse };
            snapshot.errorSeen = false;
        });
        report("error recorded");
    } else if (line.rfind("grab ", 0) == 0) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(line.substr(5)));
        report("screen saved");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // This program lives apart from the render program.
    dotwren::RenderChild::setProgram(DOTWREN_RENDER_BINARY);
    nameApplication();
    setTimeScale(0.05);
    const auto radio = SimBleRadio::install();
    const auto munbyn = std::make_shared<SimulatedMunbyn>();
    radio->addDevice(SimBleDevice::munbyn("ITPP130B-5C2E", munbyn));
    Setup::overrideInstalled(true);
    Settings::setSetupFinished(true);

    Options opts;
    const QStringList arguments = application.arguments();
    opts.showMenu = arguments.contains("--show-menu");
    if (const qsizetype port = arguments.indexOf("--port"); port > 0 && port + 1 < arguments.size())
        opts.port = static_cast<std::uint16_t>(arguments[port + 1].toUInt());

    setTerminationHandler([] { report("termination requested"); });
    printWindowLink().show = [](std::optional<Pane>) { report("print window opened"); };
    MenuBarController controller(opts);
    setMenuController(&controller);
    QObject::connect(&controller.menu(), &QMenu::aboutToShow, &controller, [&] { reportMenu(controller.menu()); });

    std::size_t printed = 0;
    StatusCenter::shared().observe([&] {
        if (munbyn->labels().size() != printed) {
            printed = munbyn->labels().size();
            report(QString("labels printed %1").arg(printed));
        }
    });

    bool availableShown = false;
    QRect lastPlace;
    int steadyTicks = 0;
    QTimer placement;
    QObject::connect(&placement, &QTimer::timeout, [&] {
        // Asked only once the item exists: Qt keeps its first answer about the tray.
        if (!controller.item())
            return;
        if (!availableShown) {
            report("status item made");
            availableShown = true;
            if (QSystemTrayIcon::isSystemTrayAvailable())
                report("tray available");
        }
        // The tray moves the icon into its place after it first shows it: the place counts once it holds.
        const QRect where = controller.item()->geometry();
        steadyTicks = where == lastPlace ? steadyTicks + 1 : 0;
        lastPlace = where;
        if (!where.isEmpty() && steadyTicks == 10) {
            report(QString("icon at %1 %2 %3 %4").arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height()));
            placement.stop();
        }
    });
    placement.start(50);

    QSocketNotifier input(0, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            runCommand(pending.substr(0, end));
    });
    return application.exec();
}
