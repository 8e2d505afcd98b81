#include "app/start/RecoveryRoutes.h"

#include "app/window/RecoveryHook.h"
#include "app/wizard/WizardWindow.h"
#include "jobs/notices/Notifier.h"
#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

void closeAssistant()
{
    if (QWidget* window = WizardWindow::shared().window())
        window->close();
    processUntil([] { return !WizardWindow::shared().isOpen(); });
}

// A notice's buttons and the print window's notices reach the same dispatcher as the status menu.
TEST(RecoveryRoutesTest, NoticesAndThePrintWindowReachTheDispatcher)
{
    struct Row {
        const char* name;
        std::function<void()> choose;
        WizardStep step;
    };
    const Row rows[] = {
        { "a click on a not-found notice",
            [] {
                Notifier::shared().didReceive({ "default", { { "recovery", "changePrinter" } } });
            },
            WizardStep::connect },
        { "Troubleshoot on a notice whose remedy is trying again",
            [] {
                Notifier::shared().didReceive({ "fix", { { "recovery", "tryAgain" } } });
            },
            WizardStep::labels },
        { "the print window's notice", [] { runRecovery(Recovery::changePrinter); }, WizardStep::connect },
    };
    routeRecoveries();
    for (const Row& row : rows) {
        closeAssistant();
        WizardWindow::shared().model().setStep(WizardStep::labels);
        row.choose();
        EXPECT_TRUE(processUntil([] { return WizardWindow::shared().isOpen(); })) << row.name;
        EXPECT_EQ(WizardWindow::shared().model().step(), row.step) << row.name;
    }
}

} // namespace
} // namespace dotwren
