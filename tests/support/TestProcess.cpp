#include "tests/support/TestProcess.h"

#include "core/base/BrokenPipes.h"
#include "core/render/RenderChild.h"

#include <gtest/gtest.h>

#include <cstdlib>

// The sanitizers' settings are built into every test, so that a test run by hand behaves as under ctest.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" DOTWREN_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
// QProcess starts a program from a child that shares the parent's memory (a vfork), and the sanitizer
// takes the parent for a forked child when its next thread starts: that is no fork without exec.
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" DOTWREN_SOURCE_DIR "/tests/tsan.supp:halt_on_error=1:die_after_fork=0";
}

namespace dotwren::test {

std::unique_ptr<TempHome> prepareTestProcess(int& argc, char** argv)
{
    ignoreBrokenPipes();
    // The test programs live apart from the render program.
    RenderChild::setProgram(DOTWREN_RENDER_BINARY);
    testing::InitGoogleTest(&argc, argv);
    auto home = std::make_unique<TempHome>();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The programs a test starts run with the same suppressions, also when the test is run by hand.
    setenv("TSAN_OPTIONS", __tsan_default_options(), 0);
    return home;
}

} // namespace dotwren::test
