#include "tests/support/TestProcess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The printing side's tests need event loops but no widgets.
int main(int argc, char** argv)
{
    const auto home = dotwren::test::prepareTestProcess(argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
