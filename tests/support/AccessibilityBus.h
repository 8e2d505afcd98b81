#pragma once

#include <sys/types.h>

namespace dotwren::test {

// The AT-SPI bus that screen readers listen on, from the real at-spi-bus-launcher on the session bus of
// the moment (a private one: start it first). A Qt application on X that is told accessibility is always
// on then sends its accessibility events, as it does for Orca. The launcher stops with this.
class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

private:
    pid_t m_pid = -1;
};

} // namespace dotwren::test
