#include "tests/support/TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// The sanitizers' settings are built into every test, so that a test run by hand behaves as under ctest.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" DOTWREN_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
extern "C" const char* __tsan_default_options()
{
    return "suppressions=" DOTWREN_SOURCE_DIR "/tests/tsan.supp:halt_on_error=1";
}

// Every test process gets a fresh HOME and XDG folders, and a Qt application object for event loops.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    dotwren::test::TempHome home;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
