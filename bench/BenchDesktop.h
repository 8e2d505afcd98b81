#pragma once

// What the benchmarks of the real desktop program stand on: a home, an X server (Xvfb) and a session bus
// of their own, and an application object for the bus calls.

#include "tests/support/PrivateBus.h"
#include "tests/support/TempHome.h"
#include "tests/support/XDisplay.h"

#include <QCoreApplication>

#include <cstdio>

namespace dotwren::bench {

class BenchDesktop {
public:
    BenchDesktop(int& argc, char** argv)
        : m_application(argc, argv)
    {
    }

    // Whether the X server came up; says so when it did not.
    bool ready() const
    {
        if (!m_display.running())
            std::printf("Xvfb did not start\n");
        return m_display.running();
    }

private:
    test::TempHome m_home;
    QCoreApplication m_application;
    test::XDisplay m_display;
    test::PrivateBus m_bus;
};

} // namespace dotwren::bench
