/*
 * Checks the Linux announcer from outside. Each test builds fakes of the accessibility bus and the
 * speech dispatcher on the fixture's private bus, calls announce, then runs the main loop until a
 * fake records the expected traffic. The fake accessibility bus's second argument sets whether a
 * screen reader is on. Speech reaches only the fake dispatcher. Captured stderr must stay empty,
 * so a failed connection is never logged.
 */
#include "jobs/notices/Notifier.h"
#include "jobs/status/AppMode.h"
#include "platform/LinuxPlatform.h"
#include "tests/support/FakeAccessibilityBus.h"
#include "tests/support/FakeSpeechDispatcher.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dotwren {
namespace {

using test::FakeAccessibilityBus;
using test::FakeSpeechDispatcher;

class SpeechAnnouncerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Runs before every test, so each test gets a newly installed Linux platform.
        installLinuxPlatform();
        setAppMode(true);
    }

    // A fixture member outlives the fakes made as locals in each test body, so the bus they sit on
    // is still there while they shut down.
    test::PrivateBus m_bus;
};

TEST_F(SpeechAnnouncerTest, SpeaksAtImportantPriorityWhileAScreenReaderIsOn)
{
    FakeAccessibilityBus accessibility(m_bus.address(), true);
    FakeSpeechDispatcher speech;
    test::StderrCapture log;
    announce("Label didn’t print. Printer not found");
    announce("3 labels printed");
    // Announcements arrive asynchronously, so the loop runs until both are heard; the checks below
    // expect them in call order.
    ASSERT_TRUE(test::processUntil([&] { return speech.spoken().size() == 2; }));
    const auto spoken = speech.spoken();
    EXPECT_EQ(spoken[0].text, "Label didn’t print. Printer not found");
    EXPECT_EQ(spoken[1].text, "3 labels printed");
    for (const auto& message : spoken) {
        EXPECT_EQ(message.priority, "IMPORTANT");
        EXPECT_NE(message.clientName.find(":dotwren:announce"), std::string::npos) << message.clientName;
    }
    // One connection serves every announcement.
    EXPECT_EQ(speech.connections(), 1);
    EXPECT_EQ(log.finish(), "");
}

TEST_F(SpeechAnnouncerTest, NothingIsSpokenWithTheScreenReaderOff)
{
    // The accessibility bus exists here but reports the screen reader as off.
    FakeAccessibilityBus accessibility(m_bus.address(), false);
    FakeSpeechDispatcher speech;
    announce("Label printed");
    ASSERT_TRUE(test::processUntil([&] { return accessibility.queries() > 0; }));
    // After the first query, 200 ms more gives a wrongly opened speech connection time to show.
    test::processFor(std::chrono::milliseconds(200));
    EXPECT_EQ(speech.connections(), 0);
}

TEST_F(SpeechAnnouncerTest, NoAccessibilityLauncherMeansNoScreenReader)
{
    // With no accessibility bus at all, nothing can report a screen reader.
    FakeSpeechDispatcher speech;
    announce("Label printed");
    test::processFor(std::chrono::milliseconds(300));
    EXPECT_EQ(speech.connections(), 0);
}

TEST_F(SpeechAnnouncerTest, AMissingSpeechDispatcherIsSilence)
{
    FakeAccessibilityBus accessibility(m_bus.address(), true);
    // Points the dispatcher address at a socket in HOME that nothing listens on.
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + std::string(getenv("HOME")) + "/no-speech.sock").c_str(), 1);
    test::StderrCapture log;
    announce("Label printed");
    announce("Label printed");
    // Two or more queries show that both announcements got as far as checking for a screen reader.
    ASSERT_TRUE(test::processUntil([&] { return accessibility.queries() >= 2; }));
    // Replacing the announcer waits for what the old one still had to say.
    installLinuxPlatform();
    EXPECT_EQ(log.finish(), "");
}

TEST_F(SpeechAnnouncerTest, ADispatcherThatHangsUpIsSilenceUntilItAnswers)
{
    FakeAccessibilityBus accessibility(m_bus.address(), true);
    FakeSpeechDispatcher speech;
    speech.setHangingUp(true);
    test::StderrCapture log;
    announce("Label printed");
    announce("Label printed");
    // A hang-up drops the connection, so each announcement opens its own; two connections show the
    // second one tried again.
    ASSERT_TRUE(test::processUntil([&] { return speech.connections() >= 2; }));
    speech.setHangingUp(false);
    announce("2 labels printed");
    ASSERT_TRUE(test::processUntil([&] { return speech.spoken().size() == 1; }));
    // Only the announcement made after the hang-ups stop is spoken; the earlier two are not
    // replayed.
    EXPECT_EQ(speech.spoken()[0].text, "2 labels printed");
    EXPECT_EQ(log.finish(), "");
}

} // namespace
} // namespace dotwren
