#include "TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Every test process gets a fresh HOME and XDG folders, and a Qt application object for event loops.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    dotwren::test::TempHome home;
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
