#include "tests/support/TestProcess.h"

#include <QApplication>

#include <gtest/gtest.h>

// The desktop application's tests build real widgets on the offscreen display.
int main(int argc, char** argv)
{
    const auto home = dotwren::test::prepareTestProcess(argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
