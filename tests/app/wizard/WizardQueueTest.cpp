/*
 * Tests the wizard's "add printer" step against a private cupsd that each test starts for itself,
 * so queues are really created and queried. A simulated privileged runner can be installed to
 * script the password prompt's exit status and output, or to hold the prompt open. The tests cover
 * how `addPrinter` ends, how entering the add step detects a queue already installed at the served
 * port, and how saving a label size writes the queue's PageSize. The fixture skips a test when
 * cupsd cannot start, counts activation requests, and removes any installed runner on teardown.
 */
#include "app/wizard/WizardModel.h"
#include "core/base/Background.h"
#include "core/settings/Settings.h"
#include "jobs/system/PrivilegedRunner.h"
#include "jobs/system/Setup.h"
#include "tests/support/AssistantTest.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/SimPrivilegedRunner.h"

#include <filesystem>
#include <fstream>

namespace dotwren::test {
namespace {

// The one announcement expected after a successful add; the other endings must announce nothing.
const std::string addedText = "Printer added to your computer.";

// The assistant's queue steps against a cupsd of the test's own.
class WizardQueueTest : public AssistantTest {
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        // GTEST_SKIP here skips the test body, but TearDown still runs.
        if (!cups.running())
            GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
        // Every ending of an add, successful or not, is expected to raise exactly one activation
        // request.
        QObject::connect(model.get(), &WizardModel::activationRequested, model.get(), [this] { ++activations; });
    }

    void TearDown() override
    {
        // Drops any runner installed by simulatedPrompt so it cannot answer for a later test; this
        // happens before the base fixture tears down.
        PrivilegedRunner::install(nullptr);
        AssistantTest::TearDown();
    }

    // Installs the runner process-wide and also returns it, so the test can script its answer,
    // hold it open or ask whether the prompt was shown.
    std::shared_ptr<SimPrivilegedRunner> simulatedPrompt()
    {
        auto runner = std::make_shared<SimPrivilegedRunner>();
        PrivilegedRunner::install(runner);
        return runner;
    }

    bool addEnded()
    {
        // Polls until the add state leaves Waiting, for up to 60 seconds; it returns false on
        // timeout, which is why callers ASSERT on it.
        return processUntil([&] { return !addIs<AddState::Waiting>(); }, std::chrono::seconds(60));
    }

    // Waits for the queue checks and page-size changes started so far.
    static void backgroundDone()
    {
        waitForBackgroundWork();
        settle();
    }

    // Prints the options of the MUNBYN_ITPP130B queue; the label test searches this output for the
    // expected PageSize.
    static std::string lpoptions() { return runCommand("/usr/bin/lpoptions -p MUNBYN_ITPP130B").output; }

    PrivateCups cups;
    int activations = 0;
};

TEST_F(WizardQueueTest, AddingTheQueueInstallsItAndSaysSo)
{
    model->addPrinter();
    // The state becomes Waiting before addPrinter returns, so the check needs no event processing.
    EXPECT_EQ(model->add(), AddState { AddState::Waiting {} });
    ASSERT_TRUE(addEnded());

    EXPECT_EQ(model->add(), AddState { AddState::Added {} });
    EXPECT_TRUE(Setup::printerInstalled(9100));
    EXPECT_EQ(spoken(), std::vector { addedText });
    EXPECT_EQ(activations, 1);
}

TEST_F(WizardQueueTest, ThePromptsOtherEndings)
{
    struct Row {
        int status;
        std::string output;
        AddState ending;
    };
    // Exit status 126 reads as a cancelled prompt. Status 1 with output fails with that output
    // minus its trailing newline. Status 1 with no output falls back to the printerNotAdded
    // description.
    const Row rows[] = {
        { 126, "", { AddState::Cancelled {} } },
        { 1, "lpadmin: Unable to copy PPD file.\n", { AddState::Failed { "lpadmin: Unable to copy PPD file." } } },
        { 1, "", { AddState::Failed { UserError::printerNotAdded.errorDescription() } } },
    };
    const auto prompt = simulatedPrompt();
    for (const Row& row : rows) {
        // Reset per row so the expectation counts only this row's ending.
        activations = 0;
        prompt->answerWith(row.status, row.output);
        model->addPrinter();
        ASSERT_TRUE(addEnded());
        EXPECT_EQ(model->add(), row.ending);
        EXPECT_EQ(activations, 1) << "every ending raises the assistant";
    }
    EXPECT_TRUE(spoken().empty());
    EXPECT_FALSE(Setup::printerInstalled(9100));
}

TEST_F(WizardQueueTest, AnUnwritableSupportFolderFailsWithTheReason)
{
    const std::string blocker = std::string(getenv("HOME")) + "/not-a-folder";
    std::ofstream(blocker) << "a file where the data folder should be";
    // XDG_DATA_HOME points below a regular file, so creating the data folder under it must fail;
    // the third argument overwrites any existing value.
    setenv("XDG_DATA_HOME", (blocker + "/data").c_str(), 1);

    model->addPrinter();
    ASSERT_TRUE(addEnded());

    const auto* failed = std::get_if<AddState::Failed>(&model->add().value);
    ASSERT_TRUE(failed) << testing::PrintToString(model->add());
    // `rfind` with position 0 checks for a prefix only; the system's reason that follows the colon
    // is not fixed.
    EXPECT_EQ(failed->details.rfind("Cannot write " + blocker + "/data/Plattix/munbyn.ppd: ", 0), 0u)
        << failed->details;
    EXPECT_TRUE(spoken().empty());
}

TEST_F(WizardQueueTest, AnOpenPromptKeepsWaiting)
{
    const auto prompt = simulatedPrompt();
    prompt->holdPrompt();
    model->addPrinter();
    ASSERT_TRUE(processUntil([&] { return prompt->promptShown(); }));
    // Stopping the search while the prompt is open must leave the add in Waiting.
    model->stopSearch();
    settle();
    EXPECT_EQ(model->add(), AddState { AddState::Waiting {} });

    prompt->release();
    ASSERT_TRUE(addEnded());
    EXPECT_EQ(model->add(), AddState { AddState::Added {} });
}

TEST_F(WizardQueueTest, TheAddStepFindsAnInstalledQueueAtTheServedPort)
{
    struct Row {
        std::uint16_t installedAt;
        bool demo;
        AddState before;
        AddState after;
    };
    // With the served port set to 9200: a queue at 9200 turns an empty state into Added; in demo
    // mode nothing changes; an existing Cancelled is kept; a queue at 9100 is not recognised.
    const Row rows[] = {
        { 9200, false, {}, { AddState::Added {} } },
        { 9200, true, {}, {} },
        { 9200, false, { AddState::Cancelled {} }, { AddState::Cancelled {} } },
        { 9100, false, {}, {} },
    };
    // The process serves another port than the standard one: a queue at the standard port never reaches it.
    Options served;
    served.port = 9200;
    setAppOptions(served);
    for (const Row& row : rows) {
        Setup::installPrinter(row.installedAt);
        backgroundDone();
        model->demo = row.demo;
        // The state is set first, and the step then moves from labels to add, so the check that
        // runs on entering the add step sees this row's starting state.
        model->setAdd(row.before);
        model->setStep(WizardStep::labels);
        model->go(WizardStep::add);
        // Waits for the queue check started by entering the step before the state is read.
        backgroundDone();
        EXPECT_EQ(model->add(), row.after) << row.installedAt << " demo " << row.demo;
    }
}

TEST_F(WizardQueueTest, SavingTheLabelSizeAlwaysSetsTheQueuesPageSize)
{
    Setup::installPrinter(9100);
    model->go(WizardStep::labels);
    ASSERT_TRUE(processUntil([&] { return !model->preview().isNull(); }));
    struct Row {
        LabelSize label;
        std::string pageSize;
        bool redrawn;
    };
    // Sizes are in points rounded down: 100 × 150 mm is 283.46 × 425.2 pt, giving w283h425, and 40
    // × 30 mm gives w113h85. Only the first change to 40 × 30 redraws the preview; saving the same
    // size again does not.
    const Row rows[] = {
        { { 100, 150 }, "PageSize=w283h425", false },
        { { 40, 30 }, "PageSize=w113h85", true },
        { { 40, 30 }, "PageSize=w113h85", false },
    };
    for (const Row& row : rows) {
        // Each row first forces a different PageSize, so finding the expected one proves that
        // saveLabel wrote it even when the label did not change.
        runCommand("/usr/bin/lpoptions -p MUNBYN_ITPP130B -o PageSize=w162h90");
        // The cache key changes whenever the preview image is replaced, so comparing keys detects
        // a redraw.
        const qint64 before = model->preview().cacheKey();
        model->setLabel(row.label);
        model->saveLabel();
        backgroundDone();
        EXPECT_EQ(Settings::label(), row.label);
        EXPECT_NE(lpoptions().find(row.pageSize), std::string::npos) << lpoptions();
        EXPECT_EQ(model->preview().cacheKey() != before, row.redrawn);
    }
    // The preview keeps a 320 × 240 size whatever label size was saved.
    EXPECT_EQ(model->preview().size(), QSize(320, 240));
}

TEST_F(WizardQueueTest, TheDemonstrationInstallsNothing)
{
    const auto prompt = simulatedPrompt();
    model->demo = true;
    model->addPrinter();
    backgroundDone();
    // In demo mode the add state stays at its default, and no prompt is ever shown.
    EXPECT_EQ(model->add(), AddState {});
    EXPECT_FALSE(prompt->promptShown());
}

} // namespace
} // namespace dotwren::test
