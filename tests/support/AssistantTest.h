#pragma once

#include "app/wizard/WizardModel.h"
#include "core/base/Background.h"
#include "core/base/MainQueue.h"
#include "jobs/notices/Announcer.h"
#include "jobs/notices/Notifier.h"
#include "jobs/status/AppMode.h"
#include "tests/support/MainLoop.h"
#include "tests/support/RecordingAnnouncer.h"
#include "tests/support/SimPrintersTest.h"
#include "tests/support/WizardStateText.h"

#include <memory>

namespace dotwren::test {

// Tests of the setup assistant's model as the desktop application runs it, with the simulated
// printers in reach and a screen reader on that records every announcement.
class AssistantTest : public SimPrintersTest {
protected:
    void SetUp() override
    {
        SimPrintersTest::SetUp();
        setAppMode(true);
        Announcer::install(speech);
        model = std::make_unique<WizardModel>();
    }

    void TearDown() override
    {
        model.reset();
        // Previews still being drawn would be cut off at exit.
        waitForBackgroundWork();
        Announcer::install(nullptr);
        SimPrintersTest::TearDown();
    }

    // Runs the main thread until everything posted to it so far has run.
    static void settle()
    {
        auto done = std::make_shared<bool>(false);
        runOnMain([done] { *done = true; });
        processUntil([done] { return *done; });
    }

    std::vector<std::string> spoken()
    {
        settle();
        announcementQueue().sync([] {});
        return speech->spoken();
    }

    template <typename Case> bool connectIs() const { return std::holds_alternative<Case>(model->connect().value); }
    template <typename Case> bool testIs() const { return std::holds_alternative<Case>(model->test().value); }
    template <typename Case> bool addIs() const { return std::holds_alternative<Case>(model->add().value); }

    std::shared_ptr<RecordingAnnouncer> speech = std::make_shared<RecordingAnnouncer>(true);
    std::unique_ptr<WizardModel> model;
};

} // namespace dotwren::test
