// Shows the setup assistant as a real window, for the tests that drive it on an X server. The assistant
// runs in demonstration mode, so nothing reaches Bluetooth or the print system. It reports on standard
// output: "display D A" (the X display and its authority file), "window ID" once shown, "step NAME" on
// each step, and "picker X Y" (the printer-model picker's centre in the window) on the connect step, and "menu shown"
// and "menu hidden" as the picker's menu opens and closes. A line "quit" on standard input ends it.

#include "app/kit/Appearance.h"
#include "app/wizard/WizardWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QSocketNotifier>
#include <QTimer>

#include <iostream>
#include <string>
#include <unistd.h>

using namespace dotwren;

namespace {

void report(const std::string& line) { std::cout << line << std::endl; }

// Reports when the picker's menu opens and closes.
class MenuWatch : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            report("menu shown");
        if (event->type() == QEvent::Hide)
            report("menu hidden");
        return false;
    }
};

// The picker's place once the new step's widgets are shown and laid out.
void reportPicker()
{
    QWidget* window = WizardWindow::shared().window();
    auto* picker = window ? window->findChild<QComboBox*>("printerModel") : nullptr;
    if (!picker || !picker->isVisible()) {
        QTimer::singleShot(20, qApp, reportPicker);
        return;
    }
    for (int depth = 0; depth < 4; ++depth)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    static MenuWatch watch;
    picker->view()->window()->installEventFilter(&watch);
    const QPoint centre = picker->mapTo(window, picker->rect().center());
    report("picker " + std::to_string(centre.x()) + " " + std::to_string(centre.y()));
}

void reportStep(WizardModel& model)
{
    report("step " + model.step().caseName());
    if (model.step() == WizardStep::connect)
        reportPicker();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Appearance::apply(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    report("display " + qEnvironmentVariable("DISPLAY").toStdString() + " "
        + qEnvironmentVariable("XAUTHORITY").toStdString());

    WizardWindow& assistant = WizardWindow::shared();
    WizardModel& model = assistant.model();
    model.demo = true;
    QObject::connect(&model, &WizardModel::stepChanged, &app, [&model] {
        QMetaObject::invokeMethod(
            qApp, [&model] { reportStep(model); }, Qt::QueuedConnection);
    });
    assistant.show(WizardStep::welcome);
    report("window " + std::to_string(assistant.window()->winId()));
    reportStep(model);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] {
        std::string line;
        if (!std::getline(std::cin, line) || line == "quit")
            QApplication::quit();
    });
    return app.exec();
}
