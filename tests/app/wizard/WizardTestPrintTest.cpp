/*
 * Drives WizardModel::printTest against the simulated printer of the AssistantTest fixture and
 * checks where the test state ends. It should ask the user after a good print and fail with a
 * UserError when the link drops or no printer is found. In demonstration mode it should do
 * nothing. The fixture records every state the model reports through testChanged, so the progress
 * fractions seen while printing can be checked for order and range.
 */
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"
#include "jobs/pipeline/JobQueue.h"
#include "tests/support/AssistantTest.h"

namespace dotwren::test {
namespace {

class WizardTestPrintTest : public AssistantTest {
protected:
    void SetUp() override
    {
        AssistantTest::SetUp();
        QObject::connect(
            model.get(), &WizardModel::testChanged, model.get(), [this] { states.push_back(model->test()); });
    }

    bool printEnded()
    {
        // Waits up to a minute for the state to leave Printing, then syncs the job queue and
        // settles pending events so late results are in before the caller checks. The wait's own
        // outcome is returned, so a timeout still fails the caller's ASSERT.
        const bool ended = processUntil([&] { return !testIs<TestState::Printing>(); }, std::chrono::seconds(60));
        jobQueue().sync([] {});
        settle();
        return ended;
    }

    std::vector<double> progress() const
    {
        std::vector<double> fractions;
        // Only Printing states carry a fraction; Ask, Failed and other states are skipped, and the
        // fractions keep their arrival order.
        for (const TestState& state : states)
            if (const auto* printing = std::get_if<TestState::Printing>(&state.value))
                fractions.push_back(printing->progress);
        return fractions;
    }

    std::vector<TestState> states;
};

TEST_F(WizardTestPrintTest, TheTestLabelArrivesAndTheUserIsAsked)
{
    radio->addDevice(munbyn());
    Settings::setLabel({ 57, 32 });
    Settings::setDensity(11);

    model->printTest();
    ASSERT_TRUE(printEnded());

    EXPECT_EQ(model->test(), TestState { TestState::Ask {} });
    EXPECT_EQ(spoken(), std::vector<std::string> { "Test label sent. How does it look?" });
    const auto labels = printer->labels();
    ASSERT_EQ(labels.size(), 1u);
    // 57 × 32 mm gives 456 × 256, which is 8 per millimetre on both sides: 57 × 8 = 456 and 32 × 8
    // = 256.
    EXPECT_EQ(labels[0].bitmap.width, 456);
    EXPECT_EQ(labels[0].bitmap.height, 256);
    EXPECT_EQ(labels[0].settings.at("DENSITY"), "11");

    const std::vector<double> fractions = progress();
    ASSERT_GE(fractions.size(), 2u);
    // is_sorted allows equal neighbours, so a fraction reported twice still passes, but any step
    // backwards fails.
    EXPECT_EQ(fractions.front(), 0);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end())) << "progress only grows";
    EXPECT_LE(fractions.back(), 1);
}

TEST_F(WizardTestPrintTest, AFractionAfterTheStateMovedOnIsDropped)
{
    radio->addDevice(munbyn());
    model->printTest();
    ASSERT_TRUE(processUntil([&] {
        const auto* printing = std::get_if<TestState::Printing>(&model->test().value);
        return printing && printing->progress > 0;
    }));
    // The demonstration modes set the state directly, also while a print runs.
    model->setTest({ TestState::Nothing {} });
    // Clearing after setTest leaves only what arrives later. The print's remaining fractions must
    // not bring Printing back, so the single Ask is all that may be recorded.
    states.clear();
    ASSERT_TRUE(processUntil([&] { return testIs<TestState::Ask>(); }));
    EXPECT_EQ(states, std::vector { TestState { TestState::Ask {} } });
}

TEST_F(WizardTestPrintTest, ALinkThatDropsFailsThePrint)
{
    SimBleDevice dropping = munbyn();
    // The simulated device drops the link after 2000 bytes of the transfer, and the test expects
    // the interrupted error and its spoken description.
    dropping.dropAfterBytes = 2000;
    radio->addDevice(dropping);

    model->printTest();
    ASSERT_TRUE(printEnded());

    const UserError& expected = UserError::interrupted;
    EXPECT_EQ(model->test(), (TestState { TestState::Failed { expected.title, expected.message } }));
    EXPECT_EQ(expected.title, "The label didn’t finish printing");
    EXPECT_EQ(spoken(), std::vector { expected.errorDescription() });
}

TEST_F(WizardTestPrintTest, NoPrinterFailsWithTheSearchsError)
{
    // No device was added to the radio here, so the search finds nothing and its printerNotFound
    // error becomes the failed state.
    model->printTest();
    ASSERT_TRUE(printEnded());
    const UserError& expected = UserError::printerNotFound;
    EXPECT_EQ(model->test(), (TestState { TestState::Failed { expected.title, expected.message } }));
    EXPECT_EQ(spoken(), std::vector { expected.errorDescription() });
}

TEST_F(WizardTestPrintTest, TheDemonstrationPrintsNothing)
{
    radio->addDevice(munbyn());
    model->demo = true;
    model->printTest();
    // There is no processUntil here. One job queue sync is taken as enough to show that no job set
    // a state or sent a label.
    jobQueue().sync([] {});
    EXPECT_EQ(model->test(), TestState {});
    EXPECT_TRUE(printer->labels().empty());
}

} // namespace
} // namespace dotwren::test
