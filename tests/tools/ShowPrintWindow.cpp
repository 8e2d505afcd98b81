// Shows the print window as a real window, for the tests that look at it on an X server. It reports on
// standard output: "display D A" (the X display and its authority file) and "window ID" each time the
// window is shown, and "closed" when it has closed while the process goes on. Lines on standard input:
// "show" opens the window again, "close" closes it, "where" reports "geometry X Y W H" as the window
// knows its place, "quit" ends the program.

#include "app/kit/Appearance.h"
#include "app/start/AppIdentity.h"
#include "app/window/MainWindow.h"
#include "core/render/RenderChild.h"

#include <QApplication>
#include <QMainWindow>
#include <QSocketNotifier>

#include <iostream>
#include <string>
#include <unistd.h>

using namespace dotwren;

namespace {

void report(const std::string& line) { std::cout << line << std::endl; }

void showWindow()
{
    MainWindow& controller = MainWindow::shared();
    controller.show(Pane::print);
    QObject::connect(controller.window(), &QObject::destroyed, qApp, [] { report("closed"); });
    report("window " + std::to_string(controller.window()->winId()));
}

void obey(const std::string& line)
{
    if (line == "show")
        showWindow();
    else if (line == "close" && MainWindow::shared().window())
        MainWindow::shared().window()->close();
    else if (line == "where" && MainWindow::shared().window()) {
        const QRect frame = MainWindow::shared().window()->geometry();
        report("geometry " + std::to_string(frame.x()) + " " + std::to_string(frame.y()) + " "
            + std::to_string(frame.width()) + " " + std::to_string(frame.height()));
    } else if (line == "quit")
        QApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Named as the application names itself, so that its windows carry the application's class.
    nameApplication();
    // This program lives apart from the render program.
    dotwren::RenderChild::setProgram(DOTWREN_RENDER_BINARY);
    QApplication::setQuitOnLastWindowClosed(false);
    Appearance::apply(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    report("display " + qEnvironmentVariable("DISPLAY").toStdString() + " "
        + qEnvironmentVariable("XAUTHORITY").toStdString());
    showWindow();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        std::string line;
        if (!std::getline(std::cin, line))
            QApplication::quit();
        else
            obey(line);
    });
    return app.exec();
}
